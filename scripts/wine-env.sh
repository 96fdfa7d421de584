# Sourced by the scripts that start Wine: one set of settings for all.
export WINEARCH=win32
export WINEDEBUG=${WINEDEBUG:--all}
# No desktop files for the shortcuts the tests make; no Gecko or Mono prompts.
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mshtml=d;mscoree=d"
export LC_ALL=${MOLVANE_LC_ALL:-zh_CN.UTF-8}
MOLVANE_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export MOLVANE_WINE_TEMPLATE=${MOLVANE_WINE_TEMPLATE:-$MOLVANE_ROOT/build/wine-template}

# Appends a key with string values to a prefix's user.reg (the server must
# not be running). Args: prefix, key, then name=value pairs.
wine_user_reg() {
  local prefix=$1 key=$2
  shift 2
  {
    printf '\n[%s] 1700000000\n' "${key//\\/\\\\}"
    for pair in "$@"; do
      printf '"%s"="%s"\n' "${pair%%=*}" "${pair#*=}"
    done
  } >>"$prefix/user.reg"
}

# The CJK font for the dialogs' "宋体" (SimSun). WenQuanYi Micro Hei stays
# legible at the dialogs' 12 pixels; Zen Hei loses strokes there.
wine_cjk_fonts() {
  local face='WenQuanYi Micro Hei'
  wine_user_reg "$1" 'Software\Wine\Fonts\Replacements' "SimSun=$face" "\\x5b8b\\x4f53=$face" "NSimSun=$face"
}

# Starts an Xvfb display of its own; sets XVFB_PID and DISPLAY.
start_xvfb() {
  local fdfile
  fdfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fdfile" >/dev/null 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 100); do
    [ -s "$fdfile" ] && break
    sleep 0.05
  done
  export DISPLAY=":$(head -n1 "$fdfile")"
  rm -f "$fdfile"
}

# Copies the template prefix into the empty folder $1.
copy_template() {
  local target=$1 entry sub w
  # The Windows folder (almost 600 MB of system modules nobody writes) is
  # linked, not copied; everything else, the registry included, is copied.
  for entry in "$MOLVANE_WINE_TEMPLATE"/* "$MOLVANE_WINE_TEMPLATE"/.[!.]*; do
    [ -e "$entry" ] || continue
    case "$entry" in
      */drive_c) mkdir -p "$target/drive_c"
        for sub in "$entry"/*; do
          if [ "${sub##*/}" = windows ]; then
            # Files right in the Windows folder (win.ini and the like) may be
            # rewritten in place, so they are copied; the module folders are linked.
            mkdir -p "$target/drive_c/windows"
            for w in "$sub"/*; do
              if [ -d "$w" ]; then cp -al "$w" "$target/drive_c/windows/"; else cp -a "$w" "$target/drive_c/windows/"; fi
            done
          else cp -a "$sub" "$target/drive_c/"; fi
        done ;;
      *) cp -a "$entry" "$target/" ;;
    esac
  done
  # The user's shell folders (Desktop, Documents...) link to the Unix home,
  # which every run at the same time would share: each gets its own folders.
  for entry in "$target"/drive_c/users/*/*; do
    if [ -L "$entry" ]; then rm -f "$entry" && mkdir "$entry"; fi
  done
}
