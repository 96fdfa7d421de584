#!/usr/bin/env bash
# The benchmark command (not part of the tests): measures under one Wine
# prefix and natively, prints the table and writes it into BENCHMARKS.md.
#   bench.sh [ENTRIES]    list size of the uninstall measurement (10000)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${MOLVANE_BUILD_DIR:-$root/build}
entries=${1:-10000}
"$root/scripts/build.sh" >"$build/bench-build.log" 2>&1 || { tail -30 "$build/bench-build.log"; exit 1; }
cmake --build "$build/native" --target language_bench >/dev/null 2>&1 || true

results=$(mktemp -d)
echo "bench: Wine measurements (every figure is the median of several runs)..."
MOLVANE_OUT_DIR="$build/win/out" MOLVANE_PROBE_DIR="$build/win/probe" MOLVANE_TOOLS_DIR="$build/win/tools" \
  MOLVANE_STANDIN_QUIET=1 "$root/scripts/wine-run.sh" "$build/win/bench/wine_bench.exe" \
  "Z:${results//\//\\}\\wine.md" "$entries" >"$results/wine.log" 2>&1 || { cat "$results/wine.log"; exit 1; }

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
    print('| %s (native, Google Benchmark) | %.3g %s | | | %s |' % (what, t, unit, label))
PY
)
fi

size() { stat -c %s "$1"; }
exe=$(size "$build/win/out/Uninstall.exe")
module=$(size "$build/win/out/english/xqvlng.dll")
machine="$(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//'), $(free -g | awk '/Mem:/{print $2}') GiB, $(wine --version), $(lsb_release -ds 2>/dev/null || cat /etc/debian_version)"
{
  echo "# Benchmarks"
  echo
  echo "Machine: $machine. Measured $(date -u +%Y-%m-%d)."
  echo "Reproduce with \`scripts/bench.sh\` (it builds first; Wine figures come from one throwaway prefix)."
  echo
  echo "| measurement | median | floor | ratio to floor | notes |"
  echo "|---|---|---|---|---|"
  cat "$results/wine.md"
  [ -n "$native_table" ] && echo "$native_table"
  echo "| size of Uninstall.exe | $exe bytes | 65,536 bytes (budget) | $(python3 -c "print('%.2f' % ($exe/65536))") | an NSIS 3.08 uninstaller built here: 97,394 bytes ($(python3 -c "print('%.2f' % ($exe/97394))") of it) |"
  echo "| size of the English module xqvlng.dll | $module bytes | | | resources only |"
  cat <<'NOTES'

## What the figures say

- A silent setup costs about ten empty program starts: it writes some three
  hundred registry values, creates the template files, eight shortcuts
  through COM and opens the program-group folder in the shell.
- The uninstall of a large list stays within a small factor of the command
  interpreter deleting the same tree, although every pass reads the list
  again and tries every entry: the passes follow the depth of the tree (a
  folder listed before its contents goes one pass later), not the number of
  entries. The tree here is three folder levels deep, listed in random
  order; the last pass deletes nothing.
- Deleting a key tree used to take a pass for every halving of the widest
  level (11 passes for 1,000 sub-keys, 10 a level), because each pass
  stepped over the sibling that moved into a deleted sub-key's place. The
  pass now stays at that index: one pass deletes the tree, a second one
  finds nothing, whatever the width.
- A lookup that found no entry used to walk the whole translation section
  after the binary search had failed, although nothing the index leaves out
  can hold an entry: 100,000 lookups, half of them misses, took about 1.5 s.
  The indexed lookup now stops there (the fuzz target checks that the walk
  never finds what the index does not).
NOTES
} >"$root/BENCHMARKS.md.new"
mv "$root/BENCHMARKS.md.new" "$root/BENCHMARKS.md"
cat "$root/BENCHMARKS.md"
rm -rf "$results"
