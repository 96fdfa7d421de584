# Sourced by the scripts that start Wine: one set of settings for all.
export WINEARCH=win32
export WINEDEBUG=${WINEDEBUG:--all}
# No desktop files for the shortcuts the tests make; no Gecko or Mono prompts.
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mshtml=d;mscoree=d"
export LC_ALL=${MOLVANE_LC_ALL:-zh_CN.UTF-8}
MOLVANE_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# The template lives in the build folder it serves; MOLVANE_WINE_TEMPLATE
# points elsewhere, at a template another build folder made.
export MOLVANE_BUILD_DIR=${MOLVANE_BUILD_DIR:-$MOLVANE_ROOT/build}
export MOLVANE_WINE_TEMPLATE=${MOLVANE_WINE_TEMPLATE:-$MOLVANE_BUILD_DIR/wine-template}

# What a template is made with: the Wine release and the scripts that make
# it. A template with another stamp is made again.
wine_template_stamp() {
  local here
  here=$(dirname "${BASH_SOURCE[0]}")
  printf '%s\n' "$(wine --version 2>/dev/null)"
  cat "$here/make-wine-template.sh" "$here/wine-env.sh" | sha256sum | cut -d' ' -f1
}

# True when the template $1 is complete and was made the way it is made now.
wine_template_current() {
  [ -f "$1/.stamp" ] && [ "$(cat "$1/.stamp")" = "$(wine_template_stamp)" ]
}

# Appends a key with its values to a prefix's user.reg (the server must
# not be running). Args: prefix, key, then name=value pairs; a value
# dword:XXXXXXXX is a number, any other a string.
wine_user_reg() {
  local prefix=$1 key=$2 value
  shift 2
  {
    printf '\n[%s] 1700000000\n' "${key//\\/\\\\}"
    for pair in "$@"; do
      value=${pair#*=}
      if [[ $value =~ ^dword:[0-9a-f]{8}$ ]]; then
        printf '"%s"=%s\n' "${pair%%=*}" "$value"
      else
        printf '"%s"="%s"\n' "${pair%%=*}" "$value"
      fi
    done
  } >>"$prefix/user.reg"
}

# The CJK font for the dialogs' "宋体" (SimSun). WenQuanYi Micro Hei stays
# legible at the dialogs' 12 pixels; Zen Hei loses strokes there.
wine_cjk_fonts() {
  local face='WenQuanYi Micro Hei'
  wine_user_reg "$1" 'Software\Wine\Fonts\Replacements' "SimSun=$face" "\\x5b8b\\x4f53=$face" "NSimSun=$face"
}

# Starts an Xvfb display of its own; sets XVFB_PID and DISPLAY. Returns
# non-zero when no display came up.
start_xvfb() {
  local fdfile
  fdfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fdfile" >/dev/null 2>&1 </dev/null &
  XVFB_PID=$!
  for _ in $(seq 100); do
    [ -s "$fdfile" ] && break
    sleep 0.05
  done
  if [ ! -s "$fdfile" ]; then
    rm -f "$fdfile"
    echo "wine: Xvfb did not start" >&2
    return 1
  fi
  export DISPLAY=":$(head -n1 "$fdfile")"
  rm -f "$fdfile"
}

# Copies one template entry into a folder: hard links where the template
# and the target share a file system, a copy (a reflink where the file
# system can) where they do not.
copy_entry() {
  if [ "$COPY_BY_LINK" = 1 ]; then cp -al "$1" "$2/"; else cp -a --reflink=auto "$1" "$2/"; fi
}

# Copies the template prefix into the empty folder $1. The copy holds a
# shared lock on the template, so a template made again meanwhile is not
# swapped under it.
copy_template() {
  local target=$1 entry sub w rc=0
  exec {lock_fd}>>"$MOLVANE_WINE_TEMPLATE.lock"
  flock -s "$lock_fd"
  COPY_BY_LINK=0
  if ln "$MOLVANE_WINE_TEMPLATE/.stamp" "$target/.link-probe" 2>/dev/null; then
    COPY_BY_LINK=1
    rm -f "$target/.link-probe"
  fi
  # The Windows folder (almost 600 MB of system modules nobody writes) is
  # linked when it can be; everything else, the registry included, is copied.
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
              if [ -d "$w" ]; then copy_entry "$w" "$target/drive_c/windows" || rc=1
              else cp -a "$w" "$target/drive_c/windows/" || rc=1; fi
            done
          else cp -a "$sub" "$target/drive_c/" || rc=1; fi
        done ;;
      */.stamp) ;;
      *) cp -a "$entry" "$target/" || rc=1 ;;
    esac
  done
  flock -u "$lock_fd"
  exec {lock_fd}>&-
  # The user's shell folders (Desktop, Documents...) link to the Unix home,
  # which every run at the same time would share: each gets its own folders.
  for entry in "$target"/drive_c/users/*/*; do
    if [ -L "$entry" ]; then rm -f "$entry" && mkdir "$entry"; fi
  done
  [ "$rc" = 0 ] || echo "wine: copying the template $MOLVANE_WINE_TEMPLATE failed" >&2
  return $rc
}

# Ends what a run in prefix $1 started: its Wine processes (through its
# wineserver), its Xvfb (pid in $1/.xvfb.pid), then the prefix itself
# unless MOLVANE_KEEP_PREFIX is set. Safe to call twice.
end_wine_run() {
  local prefix=$1 xvfb
  [ -d "$prefix" ] || return 0
  # The run's server is found through the TMPDIR the run gave Wine.
  if [ -d "$prefix/.tmp" ]; then
    TMPDIR=$prefix/.tmp WINEPREFIX=$prefix wineserver -k 2>/dev/null
    TMPDIR=$prefix/.tmp WINEPREFIX=$prefix wineserver -w 2>/dev/null
  fi
  # A Wine process that was starting while the server went down is left
  # without one; whatever still carries the run's prefix is the run's.
  local pid pids round
  for round in 1 2 3; do
    pids=$(WINEPREFIX= grep -lzx -- "WINEPREFIX=$prefix" /proc/[0-9]*/environ 2>/dev/null)
    [ -n "$pids" ] || break
    for pid in $pids; do
      pid=${pid#/proc/}
      pid=${pid%/environ}
      [ "$pid" = "$$" ] || [ "$pid" = "${BASHPID:-}" ] || kill -9 "$pid" 2>/dev/null
    done
    sleep 0.2
  done
  xvfb=$(cat "$prefix/.xvfb.pid" 2>/dev/null)
  if [ -n "$xvfb" ]; then
    kill "$xvfb" 2>/dev/null
    for _ in $(seq 50); do kill -0 "$xvfb" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$xvfb" 2>/dev/null
  fi
  rm -f "$prefix/.xvfb.pid" "$prefix/.run-active"
  if [ -n "${MOLVANE_KEEP_PREFIX:-}" ]; then
    echo "prefix kept: $prefix" >&2
  else
    rm -rf "$prefix"
  fi
  return 0
}
