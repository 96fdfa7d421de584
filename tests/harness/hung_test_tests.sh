#!/usr/bin/env bash
# A Wine suite whose test never ends, or faults reading past the end of its
# table, says which test it was and ends with 1 within the time limit, not
# at the test runner's time-out.
source "$(dirname "$0")/harness.sh"
suite=$MOLVANE_BUILD_DIR/win/tests/foundation_tests.exe
limit=3
# test | the line that names it
cases=(
  "NeverEnds|^\[  HUNG    \] HungTestWatch.NeverEnds still runs after [0-9]+ s"
  "IndexesPastItsTable|^\[  FAULT   \] HungTestWatch.IndexesPastItsTable: exception 0xC0000005 at "
)
for row in "${cases[@]}"; do
  test=${row%%|*} line=${row#*|}
  log=$(mktemp "$MOLVANE_BUILD_DIR/harness-hung.XXXXXX")
  start=$(date +%s)
  rc=0
  MOLVANE_HARNESS_HANG=1 MOLVANE_TEST_TIME_LIMIT_S=$limit \
    "$scripts/wine-run.sh" "$(windows_path "$suite")" --gtest_filter="HungTestWatch.$test" >"$log" 2>&1 || rc=$?
  took=$(($(date +%s) - start))
  before=$failures
  check "$test: the suite ends with 1 (it ended with $rc)" [ "$rc" = 1 ]
  check "$test: it names the test" grep -Eq "$line" "$log"
  # The run's own start-up and end under load take most of this.
  check "$test: it ends soon after the limit of $limit s (it took $took s)" [ "$took" -lt 120 ]
  [ "$failures" = "$before" ] || cat "$log"
  rm -f "$log"
done
finish_checks
