#!/usr/bin/env bash
# Runs some tests of one Wine suite many times at once on a loaded machine,
# to tell a flaky test from a sound one; prints the runs, the failures and
# the time, and keeps the output of each failed run.
#   repeat-under-load.sh CTEST_NAME FILTER [RUNS] [JOBS]
#     CTEST_NAME  the ctest test whose suite, version and environment are
#                 used, e.g. wine_completion_dialog_tests_win98
#     FILTER      the --gtest_filter of each run
#     RUNS        runs in all (100), JOBS at once (twice the cores)
#   MOLVANE_BUSY_LOOPS  busy loops beside the runs (one a core; 0: none)
# It builds nothing: run scripts/build.sh first.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${MOLVANE_BUILD_DIR:-$root/build}
name=$1
filter=$2
runs=${3:-100}
jobs=${4:-$(($(nproc) * 2))}
busy=${MOLVANE_BUSY_LOOPS:-$(nproc)}
# The test's command and environment, as ctest would run it.
run_setup=$(cd "$build/win" && ctest --show-only=json-v1 -R "^$name\$" | python3 -c '
import json, shlex, sys
tests = json.load(sys.stdin)["tests"]
if len(tests) != 1:
    sys.exit("no single ctest test of that name")
for p in tests[0].get("properties", []):
    if p["name"] == "ENVIRONMENT":
        for e in p["value"]:
            print("export " + shlex.quote(e))
print("command=(" + " ".join(shlex.quote(a) for a in tests[0]["command"][:2]) + ")")
')
eval "$run_setup"
out=$(mktemp -d "${TMPDIR:-/tmp}/molvane-repeat.XXXXXX")
loops=()
stop_loops() { [ ${#loops[@]} = 0 ] || kill "${loops[@]}" 2>/dev/null || true; }
trap stop_loops EXIT
for _ in $(seq "$busy"); do
  sh -c 'while :; do :; done' &
  loops+=($!)
done
start=$(date +%s)
seq "$runs" | xargs -P "$jobs" -I{} sh -c '
  cd "$1/win" && "$2" "$3" --gtest_filter="$4" >"$5/run{}.log" 2>&1 && rm -f "$5/run{}.log"
' repeat "$build" "${command[0]}" "${command[1]}" "$filter" "$out" || true
took=$(($(date +%s) - start))
stop_loops
failed=$(find "$out" -name 'run*.log' | wc -l)
echo "$name ($filter): $runs runs, $jobs at once, $busy busy loops: $failed failed, $took s"
if [ "$failed" != 0 ]; then
  echo "the failed runs' output: $out"
  exit 1
fi
rmdir "$out"
