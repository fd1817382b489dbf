#!/usr/bin/env bash
# bench/arena_frame in a run directory laid out as the game's, with a player's Config.ini and
# log: arena-frame-test.sh <arena_frame> <generated run directory> <repository> <case>
# "whole" measures one arena with a frame a view to the end, and leaves the run directory as it
# was found.
set -uo pipefail
bench=$1 generated=$2 top=$3 case=$4
source "$top/tests/scripts/test-lib.sh"

run="$work/run"
"$top/scripts/install-data.sh" "$top/data" "$run" >/dev/null || fail "install-data"
for folder in "$generated"/*/; do ln -s "$folder" "$run/"; done
printf 'the last game the player ran\n' >"$run/stderr.txt"

# Every file of the run directory with its bytes' sum, the linked folders of generated data aside.
state() { (cd "$run" && find . \( -type f -o -type l \) -exec md5sum {} + 2>/dev/null | sort -k2); }
found=$(state)

(cd "$work" && "$bench" "$run" - sands 1 >"$work/out" 2>"$work/err") || fail "arena_frame: $(tail -3 "$work/err")"

now=$(state)
if [[ "$now" != "$found" ]]; then
  fail "the run directory changed:"$'\n'"$(diff <(echo "$found") <(echo "$now"))"
  [[ -f "$run/Config.ini" ]] && diff "$top/data/Config.ini" "$run/Config.ini"
fi
exit $((failures > 0))
