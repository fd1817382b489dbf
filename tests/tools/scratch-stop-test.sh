#!/usr/bin/env bash
# A bench that keeps its files in a scratch folder, stopped by SIGTERM while it works there:
# scratch-stop-test.sh <bench>. Its working directory and the temporary folder are as it found
# them: empty.
set -uo pipefail
bench=$1
source "$(dirname "$0")/../scripts/test-lib.sh"

mkdir -p "$work/here" "$work/tmp"
(cd "$work/here" && TMPDIR="$work/tmp" exec "$bench" >"$work/out" 2>"$work/err") &
pid=$!
for ((i = 0; i < 3000; ++i)); do [[ -z $(ls -A "$work/tmp") ]] || break; sleep 0.1; done
[[ -n $(ls -A "$work/tmp") ]] || fail "no scratch folder was made in 300 s"
kill -TERM "$pid"
wait "$pid"
status=$?
[[ $status == 143 ]] || fail "$(basename "$bench") ended with status $status, not by SIGTERM (143)"
for folder in here tmp; do
  left=$(find "$work/$folder" -mindepth 1 | head -5)
  [[ -z $left ]] || fail "left in the $folder folder: $left"
done
exit $((failures > 0))
