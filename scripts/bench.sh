#!/usr/bin/env bash
# The benchmark command (not part of the tests): measures under one Wine
# prefix and natively, prints the tables and writes them into BENCHMARKS.md.
#   bench.sh [ENTRIES]    list size of the uninstall measurement (10000;
#                         0 leaves the list rows out)
#   bench.sh --lists [ENTRIES]
#                         only the list rows and the key tree, printed;
#                         BENCHMARKS.md is left as it is
#   bench.sh --load       the side-by-side rows again with a busy loop on
#                         every core beside them; written into their own
#                         section of BENCHMARKS.md
# The NSIS peer is read from ../shared/peers/molvane-peer.nsi beside the
# work tree (MOLVANE_PEER names another file) and built with makensis.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${MOLVANE_BUILD_DIR:-$root/build}
lists_only=""
under_load=""
if [ "${1:-}" = --lists ]; then
  lists_only=1
  shift
elif [ "${1:-}" = --load ]; then
  under_load=1
  shift
fi
entries=${1:-10000}
mkdir -p "$build"
"$root/scripts/build.sh" >"$build/bench-build.log" 2>&1 || { tail -30 "$build/bench-build.log"; exit 1; }
winpath() { echo "Z:${1//\//\\}"; }
if [ -n "$lists_only" ]; then
  results=$(mktemp -d)
  trap 'rm -rf "$results"' EXIT
  echo "bench: the list rows only (a few minutes)..."
  MOLVANE_OUT_DIR="$build/win/out" MOLVANE_PROBE_DIR="$build/win/probe" \
    MOLVANE_BENCH_DIR="$build/win/bench" MOLVANE_TEST_PROGRAM_DIR="$build/win/tests" MOLVANE_STANDIN_QUIET=1 MOLVANE_BENCH_LISTS_ONLY=1 \
    "$root/scripts/wine-run.sh" "$build/win/bench/wine_bench.exe" "$(winpath "$results")\\wine.md" "$entries" \
    >"$results/wine.log" 2>&1 || { cat "$results/wine.log"; exit 1; }
  cat "$results/wine.md"
  exit 0
fi
cmake --build "$build/native" --target language_bench >/dev/null 2>&1 || true

# makensis comes from Debian's nsis, which only the benchmark needs.
if ! command -v makensis >/dev/null; then
  sudo=""
  [ "$(id -u)" = 0 ] || sudo=sudo
  echo "bench: installing nsis (makensis) for the peer"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q nsis >"$build/bench-nsis.log" 2>&1 ||
    { $sudo apt-get update -q >>"$build/bench-nsis.log" 2>&1 &&
      DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q nsis >>"$build/bench-nsis.log" 2>&1; } ||
    { tail -20 "$build/bench-nsis.log"; exit 1; }
fi
peer_source=${MOLVANE_PEER:-$root/../shared/peers/molvane-peer.nsi}
peer_exe=""
peer_note=""
if [ -f "$peer_source" ]; then
  mkdir -p "$build/win/bench"
  makensis -V2 -DOUTFILE="$build/win/bench/peer-setup.exe" "$peer_source" >"$build/bench-peer.log" 2>&1 ||
    { cat "$build/bench-peer.log"; exit 1; }
  peer_exe="$build/win/bench/peer-setup.exe"
  peer_note="The peer: \`$(basename "$peer_source")\` built with $(makensis -VERSION) (zlib, as it stands)."
else
  echo "bench: THE NSIS PEER IS MISSING: $peer_source does not exist; the side-by-side rows are left out" >&2
  peer_note="**The NSIS peer was missing** ($peer_source): no side-by-side figures in this run."
fi

results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT
if [ -n "$under_load" ]; then
  [ -n "$peer_exe" ] || { echo "bench: --load needs the peer" >&2; exit 1; }
  busy=()
  for _ in $(seq "$(nproc)"); do
    sh -c 'while :; do :; done' &
    busy+=($!)
  done
  # The loops may be gone by then; under set -e a failing kill in the trap
  # would make the whole run end with 1.
  trap 'kill "${busy[@]}" 2>/dev/null || true; rm -rf "$results"' EXIT
  echo "bench: the side-by-side rows with ${#busy[@]} busy loops beside them..."
  MOLVANE_OUT_DIR="$build/win/out" MOLVANE_PROBE_DIR="$build/win/probe" \
    MOLVANE_BENCH_DIR="$build/win/bench" MOLVANE_TEST_PROGRAM_DIR="$build/win/tests" MOLVANE_STANDIN_QUIET=1 \
    "$root/scripts/wine-run.sh" "$build/win/bench/wine_bench.exe" "$(winpath "$results")\\wine.md" 0 \
    "$(winpath "$peer_exe")" >"$results/wine.log" 2>&1 || { cat "$results/wine.log"; exit 1; }
  kill "${busy[@]}" 2>/dev/null
  {
    echo "<!-- bench under load: begin -->"
    echo "## The same with a busy loop on every core"
    echo
    echo "Measured $(date -u +%Y-%m-%d) with \`scripts/bench.sh --load\`: ${#busy[@]} busy loops (one a core) run beside"
    echo "both programs for the whole measurement."
    echo
    sed 's/^## /### /' "$results/wine.md"
    echo "<!-- bench under load: end -->"
  } >"$results/load.md"
  python3 - "$root/BENCHMARKS.md" "$results/load.md" <<'PY'
import re, sys
path, section = sys.argv[1], open(sys.argv[2], encoding="utf-8").read().rstrip("\n")
text = open(path, encoding="utf-8").read() if __import__("os").path.exists(path) else ""
pattern = re.compile(r"<!-- bench under load: begin -->.*?<!-- bench under load: end -->", re.S)
text = pattern.sub(lambda m: section, text) if pattern.search(text) else text.rstrip("\n") + "\n\n" + section + "\n"
open(path, "w", encoding="utf-8").write(text)
PY
  cat "$results/load.md"
  exit 0
fi
echo "bench: Wine measurements (medians of several runs; a few minutes)..."
MOLVANE_OUT_DIR="$build/win/out" MOLVANE_PROBE_DIR="$build/win/probe" \
  MOLVANE_BENCH_DIR="$build/win/bench" MOLVANE_TEST_PROGRAM_DIR="$build/win/tests" MOLVANE_STANDIN_QUIET=1 \
  "$root/scripts/wine-run.sh" "$build/win/bench/wine_bench.exe" "$(winpath "$results")\\wine.md" "$entries" \
  ${peer_exe:+"$(winpath "$peer_exe")"} >"$results/wine.log" 2>&1 || { cat "$results/wine.log"; exit 1; }

native_table=""
if [ -x "$build/native/language_bench" ]; then
  echo "bench: native translation-file measurements..."
  "$build/native/language_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_format=csv >"$results/native.csv" 2>/dev/null
  native_table=$(python3 - "$results/native.csv" <<'PY'
import csv, sys
rows = [r for r in csv.reader(open(sys.argv[1])) if r and r[0].endswith('_median')]
for r in rows:
    name = r[0].rsplit('_median', 1)[0]
    t, unit = float(r[2]), r[4]
    label = r[7] if len(r) > 7 else ''
    what = {'LoadAndIndex': 'loading and indexing a 65,536-byte translation file',
            'Lookups100000': '100,000 lookups in it'}.get(name, name)
    print('| %s (native, Google Benchmark) | %.3g %s | %s |' % (what, t, unit, label))
PY
)
fi

# Section sizes of the release executable as the loader sees them.
sections=$(python3 - "$build/win/out/Uninstall.exe" <<'PY'
import struct, sys
data = open(sys.argv[1], 'rb').read()
pe = struct.unpack_from('<I', data, 0x3c)[0]
count = struct.unpack_from('<H', data, pe + 6)[0]
optional = struct.unpack_from('<H', data, pe + 20)[0]
at = pe + 24 + optional
for i in range(count):
    name, vsize, _, raw = struct.unpack_from('<8sIII', data, at + 40 * i)
    print('| %s | %d | %d |' % (name.rstrip(b'\0').decode(), vsize, raw))
print('| **file** | | **%d** |' % len(data))
PY
)

size() { stat -c %s "$1"; }
exe=$(size "$build/win/out/Uninstall.exe")
module=$(size "$build/win/out/english/xqvlng.dll")
machine="$(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//'), $(free -g | awk '/Mem:/{print $2}') GiB, $(wine --version), $(lsb_release -ds 2>/dev/null || cat /etc/debian_version)"
{
  echo "# Benchmarks"
  echo
  echo "Machine: $machine. Measured $(date -u +%Y-%m-%d)."
  echo "Reproduce with \`scripts/bench.sh\` (it builds first; every Wine figure comes from one throwaway"
  echo "prefix, the runs of the two programs in turn, A B A B, so that a drift of the machine hits both)."
  echo "$peer_note"
  echo
  cat "$results/wine.md"
  if [ -n "$native_table" ]; then
    echo "## The translation file, natively"
    echo
    echo "| measurement | median | notes |"
    echo "|---|---|---|"
    echo "$native_table"
    echo
  fi
  echo "## Size"
  echo
  echo "Uninstall.exe: $exe bytes ($(python3 -c "print('%.1f' % ($exe/1024))") KiB; aim 44 KiB). The English module xqvlng.dll: $module bytes (resources only)."
  echo
  echo "| section | in memory (bytes) | in the file (bytes) |"
  echo "|---|---|---|"
  echo "$sections"
  echo
  cat "$root/bench/notes.md"
} >"$root/BENCHMARKS.md.new"
# The sections other scripts keep there (the soak's, the long fuzz run's)
# stay as they were.
if [ -f "$root/BENCHMARKS.md" ]; then
  python3 - "$root/BENCHMARKS.md" >>"$root/BENCHMARKS.md.new" <<'PY'
import re, sys
text = open(sys.argv[1], encoding="utf-8").read()
for m in re.finditer(r"<!-- (.+?): begin -->.*?<!-- \1: end -->", text, re.S):
    print()
    print(m.group(0))
PY
fi
mv "$root/BENCHMARKS.md.new" "$root/BENCHMARKS.md"
cat "$root/BENCHMARKS.md"
