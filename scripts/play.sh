#!/usr/bin/env bash
# Installs what is missing, builds the game (Release), lays out build/run/ and starts it there.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
# A second start waits until the first has built and laid out its run directory; the game
# itself does not hold the lock.
mkdir -p "$top/build"
exec 8>"$top/build/.play.lock"
flock 8
"$top/scripts/setup.sh"
"$top/scripts/build.sh" release Release -DQOR_TESTS=OFF -DQOR_BENCH=OFF
run="$top/build/run"
[[ -d "$top/data" ]] && "$top/scripts/install-data.sh" "$top/data" "$run"
# The bump shader is read as compiled code; it is assembled from its text here.
mkdir -p "$run/shaders"
"$top/build/release/tools/vsa/vsa" "$top/data/shaders/dot3_directional.vsh" "$run/shaders/dot3_directional.vso"
# The generated data: remade only where out of date; a failure stops here (set -e).
"$top/build/release/tools/contentgen/contentgen" "$run"
cd "$run"
exec 8>&-
exec "$top/build/release/quenmar"
