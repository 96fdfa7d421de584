#!/usr/bin/env bash
# The main job, as a newcomer meets it: installs what is missing, builds
# Uninstall.exe and its stand-ins, makes a throwaway Wine prefix with an
# installation folder, runs a silent setup there and shows what it changed
# in the registry and the shell folders, then uninstalls and shows what is
# left. Nothing outside the throwaway prefix is touched.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${MOLVANE_BUILD_DIR:-$root/build}
step() { printf '\n== %s\n' "$*"; }

step "1. Installing what is missing (Debian packages, the zh_CN.UTF-8 locale)"
"$root/scripts/bootstrap.sh"

step "2. Building Uninstall.exe and the stand-ins into $build/win/out"
mkdir -p "$build"
"$root/scripts/build.sh" win >"$build/demo-build.log" 2>&1 || { cat "$build/demo-build.log"; exit 1; }
out="$build/win/out"
ls -l "$out"

source "$root/scripts/wine-env.sh"
step "3. Making a throwaway Wine prefix"
"$root/scripts/make-wine-template.sh"
prefix=$(mktemp -d "${TMPDIR:-/tmp}/molvane-demo.XXXXXX")
copy_template "$prefix"
export WINEPREFIX=$prefix
start_xvfb
cleanup() {
  wineserver -k 2>/dev/null || true
  kill "$XVFB_PID" 2>/dev/null || true
  [ -n "${MOLVANE_KEEP_PREFIX:-}" ] && echo "prefix kept: $prefix" || rm -rf "$prefix"
}
trap cleanup EXIT
wineserver -p
echo "prefix: $prefix (display $DISPLAY)"

install="$prefix/drive_c/Program Files/Molvane"
winstall='C:\Program Files\Molvane'
mkdir -p "$install"
cp "$out/Uninstall.exe" "$out/Molvane.exe" "$out/xqvext.dll" "$install/"
printf 'Molvane.exe\r\nxqvext.dll\r\nxqvnew.dat\r\nzipnew.dat\r\n' >"$install/Uninstall.lst"
echo "installation folder $winstall:"
ls -l "$install"

# Wine's console programs write code page 936 into files.
w() { local log="$prefix/.wine.log"; wine "$@" >"$log" 2>&1 </dev/null; local rc=$?; iconv -f GBK -t UTF-8 "$log" || cat "$log"; return $rc; }

step "4. Seeding another program as the owner of .zip"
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
  for part in hkcr:HKEY_CLASSES_ROOT hkcu:'HKEY_CURRENT_USER\Software' hklm:'HKEY_LOCAL_MACHINE\...\CurrentVersion'; do
    echo "-- registry, ${part#*:}:"
    python3 "$root/scripts/regdiff.py" "$prefix/drive_c/$from-${part%%:*}.reg" "$prefix/drive_c/$to-${part%%:*}.reg"
  done
  echo "-- shell folders (files under C:\\users and C:\\ProgramData):"
  diff "$prefix/$from-files.txt" "$prefix/$to-files.txt" | sed -n 's/^> /  + /p; s/^< /  - /p' || true
}
export_state before

step "5. Running the setup silently: \"$winstall\\Uninstall.exe\" /setup /s"
(cd "$install" && timeout 120 wine "$winstall\\Uninstall.exe" /setup /s >"$prefix/.setup.log" 2>&1 </dev/null) || echo "(setup ended with $?)"
export_state setup
step "6. What the setup changed"
show_changes before setup
echo "-- installation folder now:"
ls -l "$install"

step "7. Uninstalling: \"$winstall\\Uninstall.exe\", answering Yes to its question"
(cd "$install" && timeout 120 wine "$build/win/tools/answer.exe" 6 "$winstall\\Uninstall.exe" >"$prefix/.uninstall.log" 2>&1 </dev/null) || true
iconv -f GBK -t UTF-8 "$prefix/.uninstall.log" || true
for _ in $(seq 60); do [ -e "$install" ] || break; sleep 0.5; done
[ -e "$install" ] && { echo "installation folder still there:"; ls -l "$install"; } || echo "the installation folder is gone"
export_state after
step "8. What is left after uninstalling, compared with before the setup"
show_changes before after
echo "-- .zip belongs to:"
w reg query 'HKCR\.zip' /ve
