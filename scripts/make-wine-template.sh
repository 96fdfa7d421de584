#!/usr/bin/env bash
# Makes the template Wine prefix that every test run copies: a 32-bit
# prefix, Windows 10 by default, all programs in one virtual desktop (without
# a window manager Wine stalls whenever a window hides).
set -euo pipefail
source "$(dirname "$0")/wine-env.sh"
target=${1:-$MOLVANE_WINE_TEMPLATE}
[ -f "$target/.complete" ] && exit 0
rm -rf "$target.tmp"
mkdir -p "$target.tmp"
export WINEPREFIX="$target.tmp"
start_xvfb
echo "wine: creating the template prefix in $target" >&2
wineboot -i >"$target.tmp/.boot.log" 2>&1 || true
wineserver -w || true
kill "$XVFB_PID" 2>/dev/null || true
wine_user_reg "$WINEPREFIX" 'Software\Wine' 'Version=win10'
wine_user_reg "$WINEPREFIX" 'Software\Wine\Explorer' 'Desktop=Default'
wine_user_reg "$WINEPREFIX" 'Software\Wine\Explorer\Desktops' 'Default=1024x768'
wine_user_reg "$WINEPREFIX" 'Software\Wine\WineDbg' 'ShowCrashDialog=dword:0'
wine_cjk_fonts "$WINEPREFIX"
rm -f "$WINEPREFIX/wineserver" "$WINEPREFIX/.boot.log"
touch "$WINEPREFIX/.complete"
rm -rf "$target"
mv "$target.tmp" "$target"
