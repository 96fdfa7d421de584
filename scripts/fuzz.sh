#!/usr/bin/env bash
# A bounded fuzz run of the translation-file parser (natively, ASan and
# UBSan), seeded with the crafted files of the native tests. Fails on a crash.
#   MOLVANE_FUZZ_SECONDS   run time (default 60)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${MOLVANE_BUILD_DIR:-$root/build}/native
fuzzer=$build/language_file_fuzz
if [ ! -x "$fuzzer" ]; then
  echo "fuzz.sh: $fuzzer is not built (build.sh native with clang)" >&2
  exit 1
fi
work=$build/fuzz
rm -rf "$work/seeds" "$work/artifacts"
mkdir -p "$work/seeds" "$work/corpus" "$work/artifacts"
# The crafted files carry a leading byte: the fuzzer takes it as the
# destination size and the rest as the file.
raw=$work/raw
rm -rf "$raw" && mkdir -p "$raw"
MOLVANE_FUZZ_SEED_DIR=$raw "$build/language_file_test" --gtest_filter=LanguageFile.CraftedFiles >"$work/seed.log" 2>&1 \
  || { cat "$work/seed.log"; exit 1; }
for f in "$raw"/*.lng; do
  { printf '\x7f'; cat "$f"; } >"$work/seeds/$(basename "$f")"
done
log=$work/fuzz.log
status=0
"$fuzzer" -max_total_time="${MOLVANE_FUZZ_SECONDS:-60}" -max_len=140000 -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$work/artifacts/" -print_final_stats=1 "$work/corpus" "$work/seeds" >"$log" 2>&1 || status=$?
grep -E 'INITED' "$log" || true
grep -E '^#[0-9]+.*cov:' "$log" | tail -1 || true
grep -E '^Done [0-9]+ runs|stat::number_of_executed_units' "$log" || true
if [ $status -ne 0 ]; then
  tail -50 "$log"
  echo "fuzz.sh: the fuzzer failed (status $status); artifacts in $work/artifacts" >&2
  exit 1
fi
echo "fuzz.sh: no crash; log in $log"
