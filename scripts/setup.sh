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

# Another install (an unattended upgrade, a second shell) may hold the package lock: wait for it,
# a bounded time, and go on once it is free. Any other failure stops at once.
lock_tries=${QOR_SETUP_LOCK_TRIES:-60} lock_pause=5
apt_get() {
  local try output status
  for ((try = 1; ; try++)); do
    status=0
    output=$($sudo apt-get "$@" 2>&1) || status=$?
    if ((status == 0)); then
      return 0
    fi
    if ! grep -q "Could not get lock\|Unable to acquire the dpkg frontend lock\|Unable to lock" <<<"$output" ||
      ((try >= lock_tries)); then
      printf '%s\n' "$output" >&2
      return "$status"
    fi
    echo "setup: another package install holds the lock, waiting ($try of $lock_tries)"
    sleep "$lock_pause"
  done
}

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt_get update -qq
apt_get install -y -qq --no-install-recommends "${missing[@]}"
