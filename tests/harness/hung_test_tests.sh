#!/usr/bin/env bash
# A Wine suite whose test never ends says which test hung and ends with 1
# once the time limit has passed, not at the test runner's time-out.
source "$(dirname "$0")/harness.sh"
suite=$MOLVANE_BUILD_DIR/win/tests/foundation_tests.exe
log=$(mktemp "$MOLVANE_BUILD_DIR/harness-hung.XXXXXX")
start=$(date +%s)
rc=0
MOLVANE_HARNESS_HANG=1 MOLVANE_TEST_TIME_LIMIT_S=3 \
  "$scripts/wine-run.sh" "$(windows_path "$suite")" --gtest_filter=HungTestWatch.NeverEnds >"$log" 2>&1 || rc=$?
took=$(($(date +%s) - start))
check "the suite ends with 1 (it ended with $rc)" [ "$rc" = 1 ]
check "it names the hung test" grep -Eq '^\[  HUNG    \] HungTestWatch.NeverEnds still runs after [0-9]+ s' "$log"
check "it ends soon after the limit (it took $took s)" [ "$took" -lt 120 ]
[ "$failures" = 0 ] || cat "$log"
rm -f "$log"
finish_checks
