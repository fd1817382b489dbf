#!/usr/bin/env bash
# Installs the Debian packages Quenmar needs. Idempotent; prints nothing when all are present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config git
  libsdl2-dev libegl-dev libgl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri mesa-utils
  liblua5.1-0-dev lua5.1
  libode-dev
  libfftw3-dev
  libopenal-dev libopenal1 libalut-dev libvorbis-dev
  zlib1g-dev libminizip-dev
  libfreetype-dev fonts-liberation2 fonts-dejavu-core
  libstb-dev libturbojpeg0-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=""
[[ $(id -u) -eq 0 ]] || sudo="sudo"
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
