#!/usr/bin/env bash
# The whole interruption soak: under each of the six Windows versions, setups
# and uninstalls killed at MOLVANE_SOAK_POINTS of their own steps a phase
# (default 25), each run again and compared with one uninterrupted setup and
# uninstall. Needs the Windows build (build.sh win). Prints the figures and
# writes them into their section of BENCHMARKS.md.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${MOLVANE_BUILD_DIR:-$root/build}/win
points=${MOLVANE_SOAK_POINTS:-25}
log=$build/soak.log
figures=$build/soak-figures.txt
rm -f "$figures"
status=0
start=$(date +%s)
# Many kill points take longer than the watch gives one test by default.
( cd "$build" && MOLVANE_TEST_TIME_LIMIT_S=${MOLVANE_TEST_TIME_LIMIT_S:-880} MOLVANE_SOAK_REPORT=$figures MOLVANE_SOAK_POINTS=$points ctest -R '^wine_interruption_soak_tests_' -j "${MOLVANE_SOAK_JOBS:-6}" \
    --output-on-failure ) >"$log" 2>&1 || status=$?
seconds=$(( $(date +%s) - start ))
table=$build/soak-table.md
{
  echo "## Interruption soak"
  echo
  echo "\`scripts/soak.sh\` ($points kill points a phase and version, $(date -u +%Y-%m-%d), $seconds s for all six"
  echo "versions side by side). Each kill point is one of the program's own steps (a fault"
  echo "point of the probe build: registry writes and deletions, template files, list"
  echo "entries, the removal script), spread evenly over the steps one uninterrupted run"
  echo "passes. Setup: killed there, set up again, uninstalled. Uninstall: set up, killed"
  echo "there, uninstalled again. Outcome: the end state compared byte for byte with one"
  echo "uninterrupted setup and uninstall (registry, shell folders, installation and"
  echo "temporary folders) and with the round-trip model."
  echo
  echo "| version | phase | steps of one run | kill points | killed | matched | outcome |"
  echo "|---|---|---|---|---|---|---|"
  grep -E '^SOAK ' "$figures" 2>/dev/null | sort -k2,2 -k3,3 | while read -r _ version phase steps _ tried _ _ killed _ matched _; do
    phase=${phase%:}
    outcome=$([ "$matched" = "$tried" ] && echo "all as one uninterrupted run" || echo "$((tried - matched)) differ")
    echo "| $version | $phase | $steps | $tried | $killed | $matched | $outcome |"
  done
  echo
  echo "Between the runs the folder window that a setup opens on the program group is"
  echo "ended with its explorer process: under Wine a folder window still starting when"
  echo "the next uninstall ran came up later and held a link of the group, so the group"
  echo "stayed (one kill point in 322, a different one from run to run)."
} >"$table"
cat "$table"
"$root/scripts/benchmarks-section.sh" "interruption soak" "$table"
if [ $status -ne 0 ]; then
  grep -E 'Failure|killed at step|Which is' "$log" | head -40
  echo "soak.sh: failures; the whole log is $log" >&2
fi
exit $status
