#!/usr/bin/env bash
# scripts/setup.sh against stand-ins for the package tools: setup-test.sh <repository>.
set -uo pipefail
top=$1
source "$(dirname "$0")/test-lib.sh"

# Every package is installed but libode-dev; apt-get fails with the lock message for the first
# $LOCKED_CALLS calls, or with $OTHER_ERROR when set, and counts its calls.
mkdir -p "$work/bin"
cat >"$work/bin/dpkg-query" <<'STUB'
#!/usr/bin/env bash
[[ ${!#} == libode-dev ]] && exit 1
printf 'install ok installed'
STUB
cat >"$work/bin/sudo" <<'STUB'
#!/usr/bin/env bash
exec "$@"
STUB
cat >"$work/bin/apt-get" <<'STUB'
#!/usr/bin/env bash
calls=$(($(cat "$CALLS" 2>/dev/null || echo 0) + 1))
echo "$calls" >"$CALLS"
echo "$*" >>"$CALLS.log"
if [[ -n ${OTHER_ERROR:-} ]]; then
  echo "E: $OTHER_ERROR" >&2
  exit 100
fi
if ((calls <= LOCKED_CALLS)); then
  echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (apt-get)" >&2
  exit 100
fi
STUB
printf '#!/bin/sh\n' >"$work/bin/sleep"
chmod +x "$work/bin/"*

# run <locked calls> [other error]: the status; the output in $work/out, the calls in $work/calls.
run() {
  rm -f "$work/calls" "$work/calls.log"
  PATH="$work/bin:$PATH" CALLS="$work/calls" LOCKED_CALLS=$1 OTHER_ERROR=${2:-} QOR_SETUP_LOCK_TRIES=4 \
    bash "$top/scripts/setup.sh" >"$work/out" 2>&1
}

run 2 || fail "a lock held for two tries stops the setup: $(cat "$work/out")"
grep -q "install -y -qq --no-install-recommends libode-dev" "$work/calls.log" 2>/dev/null ||
  fail "the missing package was not installed once the lock was free"
grep -q "holds the lock, waiting" "$work/out" || fail "the wait is not said"

run 100
status=$?
((status != 0)) || fail "a lock that is never freed is waited for without end"
[[ $(cat "$work/calls") == 4 ]] || fail "the lock was tried $(cat "$work/calls") times, not the 4 allowed"
grep -q "Could not get lock" "$work/out" || fail "the last refusal is not shown"

run 0 "Unable to locate package libode-dev"
(($? != 0)) || fail "another failure goes unnoticed"
[[ $(cat "$work/calls") == 1 ]] || fail "another failure is retried"

exit $((failures > 0))
