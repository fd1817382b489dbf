#!/usr/bin/env bash
# Installs what is missing, builds the tests and runs them. Exit status is ctest's.
# QOR_SANITIZE=ON builds them with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
start=$(date +%s)
"$top/scripts/setup.sh"
sanitize=${QOR_SANITIZE:-OFF}
name=tests
[[ "$sanitize" == ON ]] && name=tests-sanitize
"$top/scripts/build.sh" "$name" RelWithDebInfo -DQOR_SANITIZE="$sanitize" -DQOR_BENCH=ON
built=$(date +%s)
# The leak checker of this toolchain can fault walking the dynamic TLS of the GL driver once
# enough libraries with TLS of their own are loaded (OpenAL, turbojpeg); it then skips DTLS.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:intercept_tls_get_addr=0}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$top/tests/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
cd "$top/build/$name"
status=0
ctest --output-on-failure --parallel "${QOR_JOBS:-$(nproc)}" --timeout 600 || status=$?
done=$(date +%s)
minutes() { printf '%d min %02d s' $(($1 / 60)) $(($1 % 60)); }
echo "set-up and build: $(minutes $((built - start))), tests: $(minutes $((done - built)))"
exit $status
