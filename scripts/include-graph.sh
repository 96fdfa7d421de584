#!/usr/bin/env bash
# Prints which folders of src/ include which (with the number of include
# lines), then whether the graph has a cycle.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root/src"
grep -rHo '^#include "[a-z_]*/' --include='*.cpp' --include='*.h' --include='*.rc' . |
  sed -E 's@^\./([a-z_]+)/[^:]*:#include "([a-z_]+)/@\1 \2@' |
  awk '$1 != $2' | sort | uniq -c | awk '{ printf "%-12s -> %-12s %3d\n", $2, $3, $1 }'
grep -rHo '^#include "[a-z_]*/' --include='*.cpp' --include='*.h' --include='*.rc' . |
  sed -E 's@^\./([a-z_]+)/[^:]*:#include "([a-z_]+)/@\1 \2@' | awk '$1 != $2' | sort -u |
  tsort >/dev/null 2>"${TMPDIR:-/tmp}/include-graph.$$" || true
if [ -s "${TMPDIR:-/tmp}/include-graph.$$" ]; then
  echo "cycle:"; cat "${TMPDIR:-/tmp}/include-graph.$$"
else
  echo "no cycle"
fi
rm -f "${TMPDIR:-/tmp}/include-graph.$$"
