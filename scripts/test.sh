#!/usr/bin/env bash
# The test command: installs what is missing, builds everything, runs the
# native tests (sanitizers), a bounded fuzz run and every Wine test.
#   test.sh                 everything
#   test.sh -R REGEX        only the ctest tests matching REGEX (both builds)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# MOLVANE_BUILD_DIR lets several work trees or people build side by side.
build=${MOLVANE_BUILD_DIR:-$root/build}
"$root/scripts/build.sh"
"$root/scripts/make-wine-template.sh"
# MOLVANE_TEST_JOBS caps the parallel tests on a shared machine.
jobs=${MOLVANE_TEST_JOBS:-$(nproc)}
status=0
( cd "$build/native" && ctest --output-on-failure -j "$jobs" "$@" ) || status=1
if [ $# -eq 0 ] && [ -x "$root/scripts/fuzz.sh" ]; then
  "$root/scripts/fuzz.sh" || status=1
fi
( cd "$build/win" && ctest --output-on-failure -j "$jobs" "$@" ) || status=1
shots="$build/win/screenshots"
if [ -d "$shots" ]; then
  for bmp in "$shots"/*.bmp; do
    [ -e "$bmp" ] || continue
    convert "$bmp" "${bmp%.bmp}.png" && rm -f "$bmp"
  done
  echo "screenshots: $shots"
fi
exit $status
