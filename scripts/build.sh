#!/usr/bin/env bash
# Builds the release Uninstall.exe with its stand-ins (build/win/out), the
# probe build and the Wine tests (build/win), and the native tests (build/native).
#   build.sh          everything
#   build.sh win      only the Windows build
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# MOLVANE_BUILD_DIR lets several work trees or people build side by side.
build=${MOLVANE_BUILD_DIR:-$root/build}
"$root/scripts/bootstrap.sh"
jobs=$(nproc)
mkdir -p "$build"
what=${1:-all}
if [ "$what" = all ] || [ "$what" = win ]; then
  cmake -S "$root" -B "$build/win" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw-i686.cmake" \
    -DCMAKE_BUILD_TYPE=MinSizeRel >"$build/win-configure.log" 2>&1 || { cat "$build/win-configure.log"; exit 1; }
  cmake --build "$build/win" -j "$jobs"
fi
if [ "$what" = all ] || [ "$what" = native ]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$build/native" -DCMAKE_BUILD_TYPE=Debug \
    >"$build/native-configure.log" 2>&1 || { cat "$build/native-configure.log"; exit 1; }
  cmake --build "$build/native" -j "$jobs"
fi
