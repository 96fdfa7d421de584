#!/usr/bin/env bash
# The main job, as a newcomer meets it: installs what is missing, builds
# Uninstall.exe and its stand-ins, makes a throwaway Wine prefix with an
# installation folder (its Uninstall.lst made by the list maker, another
# program owning .zip), runs the setup there, shows what it changed in the
# registry and the shell folders, saves screenshots, then uninstalls and
# shows that .zip belongs to its previous owner again. Nothing outside the
# throwaway prefix is touched.
#   demo.sh                 silent setup, headless (Xvfb), screenshots saved
#   demo.sh --interactive   the dialogs on your display ($DISPLAY): you click
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${MOLVANE_BUILD_DIR:-$root/build}
interactive=0
[ "${1:-}" = --interactive ] && interactive=1
if [ "$interactive" = 1 ] && [ -z "${DISPLAY:-}" ]; then
  echo "demo: --interactive needs a display (\$DISPLAY is not set)" >&2
  exit 2
fi
current_step="starting"
step() { current_step=$*; printf '\n== %s\n' "$*"; }
prefix=""
XVFB_PID=""
cleanup() {
  local status=$?
  if [ -n "$prefix" ]; then
    WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
    if [ -n "$XVFB_PID" ]; then kill "$XVFB_PID" 2>/dev/null || true; fi
    if [ -n "${MOLVANE_KEEP_PREFIX:-}" ]; then echo "prefix kept: $prefix"; else rm -rf "$prefix"; fi
  fi
  [ "$status" = 0 ] || echo "demo: failed in step \"$current_step\" (status $status)" >&2
  exit "$status"
}
trap cleanup EXIT

step "1. Installing what is missing (Debian packages, the zh_CN.UTF-8 locale)"
"$root/scripts/bootstrap.sh"
echo "everything needed is installed"

step "2. Building Uninstall.exe, the stand-ins and the helper tools (log: $build/demo-build.log)"
mkdir -p "$build"
"$root/scripts/build.sh" win >"$build/demo-build.log" 2>&1 || { tail -40 "$build/demo-build.log"; exit 1; }
out="$build/win/out"
tools="$build/win/tools"
answer="$build/win/scripts/answer.exe"
ls -l "$out"

source "$root/scripts/wine-env.sh"
step "3. Making a throwaway Wine prefix (code page 936, Windows 10)"
"$root/scripts/make-wine-template.sh"
prefix=$(mktemp -d "${TMPDIR:-/tmp}/molvane-demo.XXXXXX")
copy_template "$prefix"
wine_cjk_fonts "$prefix"
export WINEPREFIX=$prefix
# Wine's server folder goes into TMPDIR; within the prefix it goes with it.
mkdir -p "$prefix/.tmp"
export TMPDIR=$prefix/.tmp
[ "$interactive" = 1 ] || start_xvfb
wineserver -p
echo "prefix: $prefix (display $DISPLAY)"
shots="$build/demo-screenshots"
mkdir -p "$shots"

# Wine's console programs write code page 936 into files.
# A failing program shows its output on stderr, whatever became of stdout.
show_log() { iconv -f GBK -t UTF-8 "$1" 2>/dev/null || cat "$1"; }
w() {
  local log="$prefix/.wine.log" rc=0
  wine "$@" >"$log" 2>&1 </dev/null || rc=$?
  if [ "$rc" = 0 ]; then
    show_log "$log"
  else
    { echo "demo: \"$*\" ended with status $rc; its output:"; show_log "$log"; } >&2
  fi
  return "$rc"
}
# A dialog answered by the answer tool is photographed by it first.
winshots="Z:${shots//\//\\}"
png() { convert "$shots/$1.bmp" "$shots/$1.png" && rm -f "$shots/$1.bmp" && echo "screenshot: $shots/$1.png"; }

install="$prefix/drive_c/Program Files/Molvane"
winstall='C:\Program Files\Molvane'
mkdir -p "$install"
cp "$out/Uninstall.exe" "$out/Molvane.exe" "$out/xqvext.dll" "$install/"
echo "stand-in help file" >"$install/Molvane.hlp"
echo "console manual" >"$install/Xqv.txt"
echo "licence text" >"$install/license.txt"
echo "price list" >"$install/order.txt"
w "$tools/listmaker.exe" "$winstall"
echo "installation folder $winstall:"
ls -l "$install"
echo "its Uninstall.lst, made by the list maker:"
tr -d '\r' <"$install/Uninstall.lst" | sed 's/^/  /'

step "4. Seeding another program, WinZap, as the owner of .zip"
w reg add 'HKCR\.zip' /ve /d 'WinZap.Archive' /f
w reg add 'HKCR\WinZap.Archive\shell\open\command' /ve /d 'C:\windows\notepad.exe "%1"' /f
w reg query 'HKCR\.zip' /ve

export_state() {
  local tag=$1
  w reg export 'HKEY_CLASSES_ROOT' "C:\\$tag-hkcr.reg" /y >/dev/null
  w reg export 'HKEY_CURRENT_USER\Software' "C:\\$tag-hkcu.reg" /y >/dev/null
  w reg export 'HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion' "C:\\$tag-hklm.reg" /y >/dev/null
  (cd "$prefix/drive_c" && find users ProgramData -type f 2>/dev/null | sort) >"$prefix/$tag-files.txt"
}
show_changes() {
  local from=$1 to=$2
  for part in hkcr:HKEY_CLASSES_ROOT hkcu:'HKEY_CURRENT_USER\Software' hklm:'HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion'; do
    echo "-- registry, ${part#*:}:"
    python3 "$root/scripts/regdiff.py" "$prefix/drive_c/$from-${part%%:*}.reg" "$prefix/drive_c/$to-${part%%:*}.reg"
  done
  echo "-- shell folders (files under C:\\users and C:\\ProgramData):"
  diff "$prefix/$from-files.txt" "$prefix/$to-files.txt" | sed -n 's/^> /  + /p; s/^< /  - /p' || true
}
export_state before

cd "$install"
if [ "$interactive" = 1 ]; then
  step "5. Running the setup on your display: choose, press OK, then Finish"
  wine "$winstall\\Uninstall.exe" /setup >"$prefix/.setup.log" 2>&1 </dev/null || true
else
  step "5. The setup dialog (screenshot), then the setup run silently: \"$winstall\\Uninstall.exe\" /setup /s"
  # The dialog is shown, photographed and cancelled: nothing is stored then.
  ANSWER_SHOT="$winshots\\setup-dialog.bmp" timeout 120 wine "$answer" 2 "$winstall\\Uninstall.exe" /setup \
    >"$prefix/.answer.log" 2>&1 </dev/null || true
  png setup-dialog
  timeout 120 wine "$winstall\\Uninstall.exe" /setup /s >"$prefix/.setup.log" 2>&1 </dev/null || echo "(setup ended with $?)"
  sleep 1
  import -display "$DISPLAY" -window root "$shots/after-setup.png" && echo "screenshot: $shots/after-setup.png (the program group Wine opened)"
fi
# Setup opened the program group in a folder window; under Wine that is an
# explorer process that keeps the installation folder as its current folder.
w "$answer" --close Molvane || true
export_state setup
step "6. What the setup changed"
show_changes before setup
echo "-- installation folder now:"
ls -l "$install"

if [ "$interactive" = 1 ]; then
  step "7. Uninstalling on your display: answer the question"
  wine "$winstall\\Uninstall.exe" >"$prefix/.uninstall.log" 2>&1 </dev/null || true
else
  step "7. Uninstalling: \"$winstall\\Uninstall.exe\", answering Yes to its question (screenshot)"
  ANSWER_SHOT="$winshots\\uninstall-question.bmp" timeout 120 wine "$answer" 6 "$winstall\\Uninstall.exe" \
    >"$prefix/.uninstall.log" 2>&1 </dev/null || true
  png uninstall-question
fi
cd /
echo "waiting for the removal script to delete the executable and the folder..."
for _ in $(seq 60); do [ -e "$install" ] || break; sleep 0.5; done
if [ -e "$install" ]; then echo "installation folder still there:"; ls -la "$install"; else echo "the installation folder is gone"; fi
export_state after
step "8. What is left after uninstalling, compared with before the setup"
show_changes before after
cat <<'NOTE'
(Left by design: the empty "Molvane" handler keys below *, Folder, Drive and
Directory, whose default values the shell-extension removal deletes, and
the "shellex" keys made on the way to them; Explorer\Advanced, written by
Wine's own folder window. Every other program's registration, .zip's
ShellNew key included, is back as it was.)
NOTE
echo "-- .zip belongs to:"
w reg query 'HKCR\.zip' /ve
