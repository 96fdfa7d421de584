# Sourced by the tests of the Wine wrapper and the template maker. They run
# from ctest with MOLVANE_SOURCE_DIR, MOLVANE_BUILD_DIR and MOLVANE_OUT_DIR
# set, and report with check lines; the test fails when one check failed.
set -u
scripts=$MOLVANE_SOURCE_DIR/scripts
MOLVANE_WINE_TEMPLATE=${MOLVANE_WINE_TEMPLATE:-$MOLVANE_BUILD_DIR/wine-template}
failures=0
check() {
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}
finish_checks() {
  [ "$failures" = 0 ] || { echo "$failures check(s) failed"; exit 1; }
  exit 0
}
# A Windows path of a Unix path, as Wine's Z: drive shows it.
windows_path() { local p="Z:$1"; echo "${p//\//\\}"; }

# Pids of the processes whose environment holds NAME=VALUE.
processes_with() {
  grep -lzx -- "$1" /proc/[0-9]*/environ 2>/dev/null | cut -d/ -f3 | grep -vx $$
  return 0
}
# Waits up to $2 seconds until no process holds NAME=VALUE $1.
no_process_with() {
  local mark=$1 i
  for i in $(seq $(($2 * 5))); do
    [ -z "$(processes_with "$mark")" ] && return 0
    sleep 0.2
  done
  echo "  still running: $(processes_with "$mark" | tr '\n' ' ')"
  return 1
}
# Waits up to $2 seconds until folder $1 holds no entry.
folder_empties() {
  local i
  for i in $(seq $(($2 * 5))); do
    [ -z "$(ls -A "$1")" ] && return 0
    sleep 0.2
  done
  echo "  left in $1: $(ls -A "$1" | tr '\n' ' ')"
  return 1
}
