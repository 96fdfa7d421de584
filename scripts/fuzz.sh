#!/usr/bin/env bash
# Runs the fuzz targets (built natively with ASan and UBSan by build.sh
# native under clang), all of them side by side, each seeded with its corpus
# in tests/fuzz/corpus/<target>/. Fails when any target finds a crash, a
# leak or a broken property; the input that did it is left in the target's
# artifacts folder and belongs in its corpus once the fault is fixed.
#   fuzz.sh                 bounded run: MOLVANE_FUZZ_SECONDS a target (default 25)
#   fuzz.sh --long          long run: each target until 10 million executions
#                           or MOLVANE_FUZZ_LONG_SECONDS (default 3600)
#   fuzz.sh [--long] NAME   only the named targets (e.g. command_line_fuzz)
# Prints one line a target: executions, coverage (cov), features (ft),
# corpus size, seconds and the outcome; the long run also writes them into
# BENCHMARKS.md (not with MOLVANE_FUZZ_RECORD=0). MOLVANE_FUZZ_WORK names
# the work folder (default build/native/fuzz).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${MOLVANE_BUILD_DIR:-$root/build}/native
long=0
if [ "${1:-}" = --long ]; then
  long=1
  shift
fi
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in "$root"/tests/fuzz/*_fuzz.cpp; do
    targets+=("$(basename "$f" .cpp)")
  done
fi
for t in "${targets[@]}"; do
  if [ ! -x "$build/$t" ]; then
    echo "fuzz.sh: $build/$t is not built (build.sh native with clang)" >&2
    exit 1
  fi
done

work=${MOLVANE_FUZZ_WORK:-$build/fuzz}
mkdir -p "$work"

# Extra seeds made at run time: the native tests' crafted translation files
# (the large ones stay out of the repository), each behind a leading byte
# that the target takes as the destination size and code page.
seed_language_files() {
  local raw=$work/raw seeds=$1
  rm -rf "$raw" && mkdir -p "$raw"
  MOLVANE_FUZZ_SEED_DIR=$raw "$build/language_file_tests" --gtest_filter=LanguageFile.CraftedFiles \
    >"$work/seed.log" 2>&1 || { cat "$work/seed.log"; return 1; }
  for f in "$raw"/*.lng; do
    { printf '\x7f'; cat "$f"; } >"$seeds/$(basename "$f")"
  done
}

if [ $long -eq 1 ]; then
  limits=(-runs=10000000 -max_total_time="${MOLVANE_FUZZ_LONG_SECONDS:-3600}")
else
  limits=(-max_total_time="${MOLVANE_FUZZ_SECONDS:-25}")
fi

pids=()
for t in "${targets[@]}"; do
  dir=$work/$t
  rm -rf "$dir/artifacts" "$dir/seeds"
  mkdir -p "$dir/corpus" "$dir/artifacts" "$dir/seeds"
  if [ "$t" = language_file_fuzz ]; then
    seed_language_files "$dir/seeds"
  fi
  repo_corpus=$root/tests/fuzz/corpus/$t
  ( "$build/$t" "${limits[@]}" -max_len=140000 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$dir/artifacts/" "$dir/corpus" "$dir/seeds" ${repo_corpus:+"$repo_corpus"} \
      >"$dir/fuzz.log" 2>&1; echo $? >"$dir/status" ) &
  pids+=($!)
done
for p in "${pids[@]}"; do
  wait "$p" || true
done

failed=0
table=$work/fuzz-table.md
{
  echo "## Fuzzing"
  echo
  echo "\`scripts/fuzz.sh --long\` ($(date -u +%Y-%m-%d); natively with ASan and UBSan, libFuzzer, all targets side"
  echo "by side, each until 10 million executions or ${MOLVANE_FUZZ_LONG_SECONDS:-3600} s). cov and ft are libFuzzer's"
  echo "coverage counters and features at the end of the run."
  echo
  echo "| target | executions | cov | ft | corpus | seconds | findings |"
  echo "|---|---|---|---|---|---|---|"
} >"$table"
printf '%-22s %12s %7s %7s %7s %8s  %s\n' target executions cov ft corpus seconds outcome
for t in "${targets[@]}"; do
  dir=$work/$t
  log=$dir/fuzz.log
  status=$(cat "$dir/status" 2>/dev/null || echo 1)
  runs=$(grep -oE 'stat::number_of_executed_units: [0-9]+' "$log" | grep -oE '[0-9]+$' | tail -1 || true)
  seconds=$(grep -oE 'Done [0-9]+ runs in [0-9]+ second' "$log" | grep -oE 'in [0-9]+' | grep -oE '[0-9]+' | tail -1 || true)
  last=$(grep -E '^#[0-9]+.*cov:' "$log" | tail -1 || true)
  cov=$(grep -oE 'cov: [0-9]+' <<<"$last" | grep -oE '[0-9]+' || true)
  ft=$(grep -oE 'ft: [0-9]+' <<<"$last" | grep -oE '[0-9]+' || true)
  corpus=$(find "$dir/corpus" -type f | wc -l)
  outcome="no finding"
  if [ "$status" != 0 ]; then
    outcome="FAILED (status $status; artifacts in $dir/artifacts)"
    failed=1
  fi
  printf '%-22s %12s %7s %7s %7s %8s  %s\n' "$t" "${runs:-?}" "${cov:-?}" "${ft:-?}" "$corpus" "${seconds:-?}" "$outcome"
  echo "| $t | ${runs:-?} | ${cov:-?} | ${ft:-?} | $corpus | ${seconds:-?} | ${outcome/no finding/none} |" >>"$table"
done
if [ $long -eq 1 ] && [ "${MOLVANE_FUZZ_RECORD:-1}" = 1 ]; then
  "$root/scripts/benchmarks-section.sh" fuzzing "$table"
fi
if [ $failed -ne 0 ]; then
  for t in "${targets[@]}"; do
    if [ "$(cat "$work/$t/status" 2>/dev/null || echo 1)" != 0 ]; then
      echo "--- $t: end of $work/$t/fuzz.log"
      tail -40 "$work/$t/fuzz.log"
    fi
  done
  exit 1
fi
echo "fuzz.sh: no finding; logs in $work/<target>/fuzz.log"
