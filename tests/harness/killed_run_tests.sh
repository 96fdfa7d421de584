#!/usr/bin/env bash
# A wrapper run ended from outside mid-run, by Ctrl-C (INT), by TERM and by
# the KILL a test runner's time-out sends, leaves no process and no prefix.
source "$(dirname "$0")/harness.sh"
# Background jobs keep the default INT disposition only under job control.
set -m
program=$(windows_path "$MOLVANE_OUT_DIR/Uninstall.exe")
for signal in INT TERM KILL; do
  tmp=$(mktemp -d "$MOLVANE_BUILD_DIR/harness-killed.XXXXXX")
  mark="MOLVANE_HARNESS_MARK=$signal-$$-$RANDOM"
  env "$mark" TMPDIR="$tmp" "$scripts/wine-run.sh" "$program" /setup >"$tmp.log" 2>&1 &
  wrapper=$!
  # Mid-run: the program shows its setup dialog and waits for an answer.
  running=0
  for _ in $(seq 600); do
    for pid in $(processes_with "$mark"); do
      tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -q 'Uninstall.exe /setup' && running=1
    done
    [ "$running" = 1 ] && break
    sleep 0.2
  done
  check "$signal: the program runs under the wrapper" [ "$running" = 1 ]
  sleep 1
  kill -"$signal" "$wrapper"
  wait "$wrapper" 2>/dev/null
  check "$signal: no process of the run is left" no_process_with "$mark" 30
  check "$signal: no prefix is left" folder_empties "$tmp" 30
  rm -rf "$tmp" "$tmp.log"
done
finish_checks
