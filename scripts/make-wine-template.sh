#!/usr/bin/env bash
# Makes the template Wine prefix that every test run copies: a 32-bit
# prefix, Windows 10 by default, all programs in one virtual desktop (without
# a window manager Wine stalls whenever a window hides).
#   make-wine-template.sh [FOLDER]    default: $MOLVANE_WINE_TEMPLATE
# The template carries a stamp of the Wine release and of these scripts and
# is made again when either changed. Several callers at once (parallel test
# runs) make it once: the making holds an exclusive lock, the copies a shared
# one. A template whose wineboot failed is never stamped.
set -euo pipefail
source "$(dirname "$0")/wine-env.sh"
target=${1:-$MOLVANE_WINE_TEMPLATE}
export MOLVANE_WINE_TEMPLATE=$target
wine_template_current "$target" && exit 0
mkdir -p "$(dirname "$target")"
exec {lock_fd}>>"$target.lock"
flock "$lock_fd"
# Another caller may have made it while this one waited.
wine_template_current "$target" && exit 0

work="$target.tmp.$$"
XVFB_PID=""
finish() {
  if [ -n "$XVFB_PID" ]; then kill "$XVFB_PID" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
rm -rf "$target".tmp.*
mkdir -p "$work"
export WINEPREFIX=$work
# Wine's server folder goes into TMPDIR, and nothing removes it there.
mkdir -p "$work/.tmp"
export TMPDIR=$work/.tmp
# What this script starts must not hold the lock after it.
start_xvfb {lock_fd}>&-
echo "wine: creating the template prefix in $target" >&2
boot_rc=0
wineboot -i >"$work/.boot.log" 2>&1 </dev/null {lock_fd}>&- || boot_rc=$?
wineserver -w || true
if [ "$boot_rc" != 0 ] || [ ! -f "$work/drive_c/windows/system32/kernel32.dll" ] || [ ! -f "$work/system.reg" ]; then
  echo "wine: making the template failed (wineboot exit status $boot_rc); its log:" >&2
  cat "$work/.boot.log" >&2 || true
  exit 1
fi
wine_user_reg "$WINEPREFIX" 'Software\Wine' 'Version=win10'
wine_user_reg "$WINEPREFIX" 'Software\Wine\Explorer' 'Desktop=Default'
wine_user_reg "$WINEPREFIX" 'Software\Wine\Explorer\Desktops' 'Default=1024x768'
wine_user_reg "$WINEPREFIX" 'Software\Wine\WineDbg' 'ShowCrashDialog=dword:00000000'
wine_cjk_fonts "$WINEPREFIX"
rm -rf "$WINEPREFIX/wineserver" "$WINEPREFIX/.boot.log" "$WINEPREFIX/.tmp"
wine_template_stamp >"$work/.stamp"
rm -rf "$target"
mv "$work" "$target"
