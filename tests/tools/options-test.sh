#!/usr/bin/env bash
# Every program of tools/ and bench/ asked for its usage, and given an option it does not know,
# in a folder of its own with empty home and temporary folders: options-test.sh PROGRAM...
set -uo pipefail
source "$(dirname "$0")/../scripts/test-lib.sh"

# Arguments (FOLDER: a folder that is not there), status, the stream that has the usage.
cases=(
  "--help|0|out"
  "-h|0|out"
  "--no-such-option|2|err"
  "FOLDER --no-such-option|2|err"
)

for program in "$@"; do
  name=$(basename "$program")
  for entry in "${cases[@]}"; do
    IFS='|' read -r arguments status stream <<<"$entry"
    box="$work/$name"
    rm -rf "$box" && mkdir -p "$box/here" "$box/home" "$box/tmp"
    read -ra words <<<"${arguments//FOLDER/$box/here/made}"
    (cd "$box/here" && HOME="$box/home" XDG_CONFIG_HOME="$box/home" TMPDIR="$box/tmp" \
      timeout 60 "$program" "${words[@]}" >"$work/out" 2>"$work/err")
    actual=$?
    label="$name $arguments"
    [[ $actual == "$status" ]] || fail "$label: status $actual instead of $status"
    grep -q "^usage: $name\( \|$\)" "$work/$stream" || fail "$label: no usage on std$stream"
    other=$([[ $stream == out ]] && echo err || echo out)
    [[ ! -s "$work/$other" ]] || fail "$label: std$other says $(head -c 200 "$work/$other")"
    written=$(find "$box" -mindepth 2 | head -5)
    [[ -z "$written" ]] || fail "$label: wrote $written"
  done
done
exit $((failures > 0))
