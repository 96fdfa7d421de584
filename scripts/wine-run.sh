#!/usr/bin/env bash
# Runs one Windows program under Wine in a throwaway prefix copied from the
# template, with a persistent wineserver and an Xvfb display of its own.
# Output goes to a file, never a pipe (Wine's helpers would inherit it).
#   MOLVANE_WINE_VERSION   Windows version reported to the program (win98, win2k...)
#   MOLVANE_KEEP_PREFIX    keep the prefix and print its path
# Whatever ends the run (the program, Ctrl-C, a TERM, or a KILL from a test
# runner's time-out), the program, its wineserver, the Xvfb display and the
# prefix go with it: a trap ends them, and for a KILL, which no trap sees, a
# watcher outside the run's process group does.
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/wine-env.sh"
# The traps come first: a signal that arrives while a foreground command
# runs is acted on when it ends; without a trap, bash drops an INT then.
prefix=""
rc=1
trap '[ -z "$prefix" ] || end_wine_run "$prefix"; exit $rc' EXIT
trap 'rc=130; exit' INT
trap 'rc=143; exit' TERM
trap 'rc=129; exit' HUP
"$here/make-wine-template.sh" >&2 || exit

prefix=$(mktemp -d "${TMPDIR:-/tmp}/molvane-prefix.XXXXXX") || exit
touch "$prefix/.run-active"
wrapper=$$
setsid -f bash -c '
  source "$1/wine-env.sh"
  while kill -0 "$2" 2>/dev/null; do sleep 0.2; done
  [ -e "$3/.run-active" ] && end_wine_run "$3"' watcher "$here" "$wrapper" "$prefix" \
  </dev/null >/dev/null 2>&1

copy_template "$prefix" || exit
# Again here, for templates made before the font choice last changed.
wine_cjk_fonts "$prefix"
export WINEPREFIX=$prefix
if [ -n "${MOLVANE_WINE_VERSION:-}" ]; then
  # Every program of the run sees the version, the program under test and
  # the Uninstall.exe copies it starts alike.
  wine_user_reg "$prefix" 'Software\Wine' "Version=$MOLVANE_WINE_VERSION"
fi
export MOLVANE_PREFIX_UNIX=$prefix
# Wine keeps its server's socket folder in a folder of TMPDIR that nothing
# removes: within the prefix it goes with it.
mkdir -p "$prefix/.tmp"
export TMPDIR=$prefix/.tmp
start_xvfb || exit
echo "$XVFB_PID" >"$prefix/.xvfb.pid"
wineserver -p </dev/null >/dev/null 2>&1
out="$prefix/.run.log"
# In the background so that a signal reaches the trap at once, not only
# when the program has ended.
wine "$@" >"$out" 2>&1 </dev/null &
wait $!
rc=$?
cat "$out"
exit $rc
