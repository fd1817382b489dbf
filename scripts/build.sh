#!/usr/bin/env bash
# Configures and builds into build/<name>: build.sh <name> <build type> [cmake options...]
# QOR_JOBS sets how many compile jobs run at once (default: one per core).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
name=$1 type=$2
shift 2
dir="$top/build/$name"
cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@" >/dev/null
cmake --build "$dir" --parallel "${QOR_JOBS:-$(nproc)}"
