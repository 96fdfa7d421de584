#!/usr/bin/env bash
# Two template makers started at once make one good template; a maker whose
# wineboot fails leaves no template behind.
source "$(dirname "$0")/harness.sh"
# A folder of its own, so that two test runs in one build folder do not
# remove each other's templates.
work=$(mktemp -d "$MOLVANE_BUILD_DIR/harness-template.XXXXXX")
target=$work/wine-template

"$scripts/make-wine-template.sh" "$target" >"$work/first.log" 2>&1 &
first=$!
"$scripts/make-wine-template.sh" "$target" >"$work/second.log" 2>&1 &
second=$!
wait "$first"; rc1=$?
wait "$second"; rc2=$?
check "both makers succeed" [ "$rc1" = 0 -a "$rc2" = 0 ]
made=$(cat "$work/first.log" "$work/second.log" | grep -c 'creating the template prefix')
check "the template is made once" [ "$made" = 1 ]
check "the template is stamped" [ -s "$target/.stamp" ]
check "the template holds the system modules" [ -s "$target/drive_c/windows/system32/kernel32.dll" ]
check "no unfinished template is left" [ -z "$(ls -d "$target".tmp.* 2>/dev/null)" ]
MOLVANE_WINE_TEMPLATE=$target TMPDIR=$work "$scripts/wine-run.sh" \
  "$(windows_path "$MOLVANE_BUILD_DIR/win/tests/foundation_tests.exe")" --gtest_filter='Platform.*' >"$work/run.log" 2>&1
check "a program runs in a copy of it" [ $? = 0 ]

# wineboot failing, through a stand-in first on the PATH.
mkdir -p "$work/bin"
printf '#!/bin/sh\necho "wineboot stand-in: failing" >&2\nexit 1\n' >"$work/bin/wineboot"
chmod +x "$work/bin/wineboot"
broken=$work/broken-template
PATH="$work/bin:$PATH" "$scripts/make-wine-template.sh" "$broken" >"$work/broken.log" 2>&1
check "a failed wineboot fails the maker" [ $? != 0 ]
check "it leaves no template" [ ! -e "$broken" ]
check "it leaves no unfinished template" [ -z "$(ls -d "$broken".tmp.* 2>/dev/null)" ]
check "it shows wineboot's log" grep -q 'wineboot stand-in: failing' "$work/broken.log"
rm -rf "$work"
finish_checks
