#!/usr/bin/env bash
# bench/arena_frame in a run directory laid out as the game's, with a player's Config.ini and
# log: arena-frame-test.sh <arena_frame> <generated run directory> <repository> <case>
# "whole" measures one arena with a frame a view to the end; "TERM" and "INT" stop the bench with
# that signal once its first arena's level has started, which it obeys within a second, and
# "TERM-loaded" does the same while the bench shares one processor with four busy loops, as on a
# machine loaded five times over. In each, the run directory is left as it was found.
set -uo pipefail
bench=$1 generated=$2 top=$3 case=$4 signal=${4%-loaded}
source "$top/tests/scripts/test-lib.sh"

pin=()
if [[ $case == *-loaded ]]; then
  processor=$(taskset -cp $$ | sed 's/.*: *//; s/.*[,-]//')
  pin=(taskset -c "$processor")
  spinners=()
  for _ in 1 2 3 4; do "${pin[@]}" bash -c 'while :; do :; done' & spinners+=($!); done
  trap 'kill "${spinners[@]}" 2>/dev/null; rm -rf "$work"' EXIT
fi

run="$work/run"
"$top/scripts/install-data.sh" "$top/data" "$run" >/dev/null || fail "install-data"
for folder in "$generated"/*/; do ln -s "$folder" "$run/"; done
[[ $case == INT ]] || printf 'the last game the player ran\n' >"$run/stderr.txt"

# Every file of the run directory with its bytes' sum, the linked folders of generated data aside.
state() { (cd "$run" && find . \( -type f -o -type l \) -exec md5sum {} + 2>/dev/null | sort -k2); }
found=$(state)

if [[ $case == whole ]]; then
  (cd "$work" && "$bench" "$run" - sands 1 >"$work/out" 2>"$work/err") || fail "arena_frame: $(tail -3 "$work/err")"
else
  set -m  # a job of its own, where SIGINT is not ignored, as at a terminal
  (cd "$work" && exec "${pin[@]}" "$bench" "$run" - sands 100000 >"$work/out" 2>"$work/err") &
  pid=$!
  set +m
  # The level's log starts when the first arena is entered.
  for ((i = 0; i < 3000; ++i)); do [[ "$(state)" == "$found" ]] || break; sleep 0.1; done
  [[ "$(state)" != "$found" ]] || fail "the first arena was not entered in 300 s"
  kill -"$signal" "$pid"
  sent=$(date +%s%N)
  # Some thread of it alive, not only a leader waiting to be reaped: a process whose first thread
  # has ended goes on while any other still runs.
  running() {
    local task stat
    for task in /proc/"$pid"/task/*/stat; do
      stat=$(cat "$task" 2>/dev/null) || continue
      [[ ${stat##*) } == [ZX]* ]] || return 0
    done
    return 1
  }
  while running && (($(date +%s%N) - sent < 60000000000)); do sleep 0.02; done
  took=$((($(date +%s%N) - sent) / 1000000))
  if running; then
    fail "arena_frame still ran a minute after SIG$signal"
    kill -KILL "$pid"
  elif ((took > 1000)); then
    fail "arena_frame ended $took ms after SIG$signal, not within a second"
  fi
  wait "$pid"
  status=$?
  expected=$((128 + $(kill -l "$signal")))
  [[ $status == "$expected" ]] || fail "arena_frame ended with status $status, not by SIG$signal ($expected)"
fi

now=$(state)
if [[ "$now" != "$found" ]]; then
  fail "the run directory changed:"$'\n'"$(diff <(echo "$found") <(echo "$now"))"
  [[ -f "$run/Config.ini" ]] && diff "$top/data/Config.ini" "$run/Config.ini"
fi
exit $((failures > 0))
