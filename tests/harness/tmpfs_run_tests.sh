#!/usr/bin/env bash
# Runs through the wrapper with TMPDIR on the build folder's file system,
# where the prefix links the template's module folders, and with TMPDIR on a
# tmpfs, where it copies them; the program passes in both.
#   MOLVANE_TMPFS   a tmpfs folder to use (default: /dev/shm)
source "$(dirname "$0")/harness.sh"
program=$(windows_path "$MOLVANE_BUILD_DIR/win/tests/foundation_tests.exe")
template=$MOLVANE_WINE_TEMPLATE
tmpfs=${MOLVANE_TMPFS:-/dev/shm}
if [ "$(stat -f -c %T "$tmpfs" 2>/dev/null)" != tmpfs ]; then
  echo "no tmpfs at $tmpfs"
  exit 77
fi
module=drive_c/windows/system32/kernel32.dll
for place in build tmpfs; do
  if [ "$place" = build ]; then base=$MOLVANE_BUILD_DIR; else base=$tmpfs; fi
  tmp=$(mktemp -d "$base/harness-tmpdir.XXXXXX")
  TMPDIR=$tmp MOLVANE_KEEP_PREFIX=1 "$scripts/wine-run.sh" "$program" --gtest_filter='Platform.*' >"$tmp.log" 2>&1
  rc=$?
  check "$place: the program passes" [ "$rc" = 0 ]
  [ "$rc" = 0 ] || cat "$tmp.log"
  prefix=$(sed -n 's/^prefix kept: //p' "$tmp.log")
  check "$place: the prefix lies in TMPDIR" [ "$(dirname "$prefix")" = "$tmp" ]
  check "$place: the prefix holds the system modules" [ -s "$prefix/$module" ]
  if [ "$place" = build ]; then
    check "build: the modules are the template's, linked" [ "$prefix/$module" -ef "$template/$module" ]
  else
    check "tmpfs: the modules are copies" [ ! "$prefix/$module" -ef "$template/$module" ]
  fi
  check "$place: the registry is a copy" [ ! "$prefix/system.reg" -ef "$template/system.reg" ]
  rm -rf "$tmp" "$tmp.log"
done
finish_checks
