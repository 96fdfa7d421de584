#!/usr/bin/env bash
# Runs one Windows program under Wine in a throwaway prefix copied from the
# template, with a persistent wineserver and an Xvfb display of its own.
# Output goes to a file, never a pipe (Wine's helpers would inherit it).
#   MOLVANE_WINE_VERSION   Windows version reported to the program (win98, win2k...)
#   MOLVANE_KEEP_PREFIX    keep the prefix and print its path
set -u
source "$(dirname "$0")/wine-env.sh"
"$(dirname "$0")/make-wine-template.sh" >&2 || exit 1

prefix=$(mktemp -d "${TMPDIR:-/tmp}/molvane-prefix.XXXXXX")
copy_template "$prefix"
# Again here, for templates made before the font choice last changed.
wine_cjk_fonts "$prefix"
export WINEPREFIX=$prefix
if [ -n "${MOLVANE_WINE_VERSION:-}" ]; then
  # Every program of the run sees the version, the program under test and
  # the Uninstall.exe copies it starts alike.
  wine_user_reg "$prefix" 'Software\Wine' "Version=$MOLVANE_WINE_VERSION"
fi
export MOLVANE_PREFIX_UNIX=$prefix
start_xvfb
wineserver -p
out="$prefix/.run.log"
wine "$@" >"$out" 2>&1 </dev/null
rc=$?
cat "$out"
wineserver -k 2>/dev/null
wineserver -w 2>/dev/null
kill "$XVFB_PID" 2>/dev/null
if [ -n "${MOLVANE_KEEP_PREFIX:-}" ]; then
  echo "prefix kept: $prefix" >&2
else
  rm -rf "$prefix"
fi
exit $rc
