#!/usr/bin/env bash
# Configures and builds into build/<name>: build.sh <name> <build type> [cmake options...]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
name=$1 type=$2
shift 2
dir="$top/build/$name"
cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@" >/dev/null
cmake --build "$dir" --parallel "$(nproc)"
