#!/usr/bin/env bash
# Builds and runs every test: once normally, once under AddressSanitizer
# and UndefinedBehaviorSanitizer; the passes shared among threads once more
# under ThreadSanitizer (the decks and examples with every pass in parts,
# and the unit tests of the parts).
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
  cmake -S "$root" -B "$root/build/tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DDIRUDERERO_THREAD_SANITIZE=ON
  cmake --build "$root/build/tsan"
  TSAN_OPTIONS=halt_on_error=1 \
    ctest --test-dir "$root/build/tsan" --output-on-failure -j "$jobs" -L parallel
  TSAN_OPTIONS=halt_on_error=1 "$root/build/tsan/tests/unit_tests" --gtest_brief=1 \
    --gtest_filter='Parts.*:CellArray.*:ArrayPieces.*'
fi
# A short fuzzing campaign of the whole program (clang, libFuzzer); skipped
# with a message where clang cannot be had. SKIP_FUZZ=1 skips it.
if [ "${SKIP_FUZZ:-0}" != 1 ]; then
  status=0
  FUZZ_BUILD_DIR="$root/build/fuzz-smoke" "$root/scripts/fuzz.sh" "${FUZZ_SECONDS:-90}" 2 || status=$?
  if [ $status -eq 2 ]; then
    echo "test.sh: SKIPPED the fuzzing smoke campaign: clang with libFuzzer is not available" >&2
  elif [ $status -ne 0 ]; then
    exit $status
  fi
fi
