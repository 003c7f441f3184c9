#!/usr/bin/env bash
# Builds and runs every test: once normally, once under AddressSanitizer
# and UndefinedBehaviorSanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
jobs=$(nproc)
cmake -S "$root" -B "$root/build/test" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$root/build/test"
ctest --test-dir "$root/build/test" --output-on-failure -j "$jobs"
if [ "${SKIP_SANITIZERS:-0}" != 1 ]; then
  cmake -S "$root" -B "$root/build/sanitize" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DDIRUDERERO_SANITIZE=ON
  cmake --build "$root/build/sanitize"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$root/build/sanitize" --output-on-failure -j "$jobs"
fi
