#!/usr/bin/env bash
# scripts/install-data.sh, run as play.sh runs it at each start: install-data-test.sh <repository>.
set -uo pipefail
top=$1
install="$top/scripts/install-data.sh"
source "$(dirname "$0")/test-lib.sh"
# expect_file <path> <expected content>
expect_file() {
  local actual
  actual=$(cat "$1" 2>/dev/null) || { fail "$1 is missing"; return; }
  [[ "$actual" == "$2" ]] || fail "$1 reads:"$'\n'"$actual"$'\n'"instead of:"$'\n'"$2"
}

# The shipped data, started twice with a setting changed in between, as the options window would.
run="$work/run"
"$install" "$top/data" "$run" || fail "first install"
cmp -s "$top/data/Config.ini" "$run/Config.ini" || fail "a first start does not get the shipped Config.ini"
[[ -d "$run/EditorMaps" ]] || fail "a first start has no folder for editor maps"
sed -i 's/^VideoBrightness=.*/VideoBrightness=1.25/' "$run/Config.ini"
"$install" "$top/data" "$run" || fail "second install"
grep -qx 'VideoBrightness=1.25' "$run/Config.ini" || fail "the changed setting did not survive a second start"
[[ $(grep -ci '^VideoBrightness' "$run/Config.ini") == 1 ]] || fail "the changed setting is there twice"

# A newer data directory: new keys reach the player's copy, the player's values and lines stay.
data="$work/data"
mkdir -p "$data/scripts" "$data/Saved Games" "$data/EditorMaps"
cat >"$data/Config.ini" <<'EOF'
[OPTIONS]
SoundVolume=0.8
Gamma=0.5
showconsole=true
[VIDEO]
ScreenWidth=800
EOF
printf 'print("new")\n' >"$data/scripts/start.lua"
printf 'shipped\n' >"$data/Saved Games/Example.pgn"
printf 'shipped\n' >"$data/EditorMaps/map1.map"
player="$work/player"
mkdir -p "$player/scripts" "$player/Saved Games" "$player/EditorMaps"
printf '; the player'"'"'s own\n[Options]\n  SoundVolume = 0.1\nShowConsole=false\n\n[Other]\nKey=1\n' >"$player/Config.ini"
printf 'print("old")\n' >"$player/scripts/start.lua"
printf 'played\n' >"$player/Saved Games/Example.pgn"
printf 'edited\n' >"$player/EditorMaps/map1.map"
printf 'mine\n' >"$player/Saved Games/Mine.pgn"
"$install" "$data" "$player" || fail "install over a player's directory"
expect_file "$player/Config.ini" "; the player's own
[Options]
  SoundVolume = 0.1
ShowConsole=false
Gamma=0.5

[Other]
Key=1
[VIDEO]
ScreenWidth=800"
expect_file "$player/scripts/start.lua" 'print("new")'
expect_file "$player/Saved Games/Example.pgn" played
expect_file "$player/EditorMaps/map1.map" edited
expect_file "$player/Saved Games/Mine.pgn" mine

# Merging again adds nothing; files the run directory lacks are copied whatever they are.
before=$(cat "$player/Config.ini")
"$install" "$data" "$player" || fail "second install over a player's directory"
expect_file "$player/Config.ini" "$before"
"$install" "$data" "$work/fresh" || fail "install into a fresh directory"
cmp -s "$data/Config.ini" "$work/fresh/Config.ini" || fail "a fresh Config.ini is not the shipped one"
expect_file "$work/fresh/Saved Games/Example.pgn" shipped
expect_file "$work/fresh/EditorMaps/map1.map" shipped

# Two starts at once (play.sh twice): a fixed temporary name once lost the player's settings in
# 5 of 30 tries, or failed with "mv: cannot stat". Both starts succeed and the settings stay.
race="$work/race"
"$install" "$data" "$race" >/dev/null || fail "install before the race"
sed -i 's/^Gamma=.*/Gamma=1.75/' "$race/Config.ini"
printf 'PlayerOnly=1\n' >>"$race/Config.ini"
chmod 644 "$race/Config.ini"
expected=$(cat "$race/Config.ini")
for try in $(seq 30); do
  "$install" "$data" "$race" 2>"$work/race-a.err" &
  first=$!
  "$install" "$data" "$race" 2>"$work/race-b.err" &
  second=$!
  wait $first || fail "try $try: the first of two starts failed: $(cat "$work/race-a.err")"
  wait $second || fail "try $try: the second of two starts failed: $(cat "$work/race-b.err")"
  [[ "$(cat "$race/Config.ini")" == "$expected" ]] || { fail "try $try: the player's Config.ini changed"; break; }
done
[[ $(stat -c %a "$race/Config.ini") == 644 ]] || fail "the merge changed Config.ini's mode"
leftovers=$(find "$race" -maxdepth 1 -name 'Config.ini.*')
[[ -z "$leftovers" ]] || fail "temporary files were left: $leftovers"

[[ $failures == 0 ]] && echo "install-data: all passed"
exit $((failures != 0))
