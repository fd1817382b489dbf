#!/usr/bin/env bash
# Installs what is missing, builds the game (Release), lays out build/run/ and starts it there.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
"$top/scripts/build.sh" release Release -DQOR_TESTS=OFF -DQOR_BENCH=OFF
run="$top/build/run"
mkdir -p "$run"
[[ -d "$top/data" ]] && cp -r "$top/data/." "$run/"
if [[ -x "$top/build/release/tools/contentgen/contentgen" ]]; then
  "$top/build/release/tools/contentgen/contentgen" "$run"
fi
cd "$run"
exec "$top/build/release/quenmar"
