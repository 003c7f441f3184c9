#!/usr/bin/env bash
# Builds the libFuzzer target with clang and runs a fuzzing campaign on the
# whole program.
#
#   scripts/fuzz.sh [seconds] [jobs]
#
# seconds: length of the campaign (default 90); jobs: parallel fuzzing
# processes (default 1). Seeds: fuzz/corpus (read only) and fuzz/diruderero.dict;
# new inputs go to $FUZZ_BUILD_DIR/corpus, findings (crash-*, leak-*,
# timeout-*, oom-*, slow-unit-*) to $FUZZ_BUILD_DIR/artifacts. The build
# directory is build/fuzz unless FUZZ_BUILD_DIR names another. Exits 1 when
# the campaign found anything.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-90}
jobs=${2:-1}
build=${FUZZ_BUILD_DIR:-$root/build/fuzz}
cc=${CLANGXX:-clang++}
if ! command -v "$cc" >/dev/null 2>&1; then
  echo "fuzz.sh: $cc not found; install clang and libclang-rt-14-dev" >&2
  exit 2
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER="$cc" -DDIRUDERERO_FUZZ=ON -DDIRUDERERO_TESTS=OFF >/dev/null
cmake --build "$build" --target fuzz_run
corpus=$build/corpus
artifacts=$build/artifacts
mkdir -p "$corpus" "$artifacts"
# Findings of an earlier campaign are not this campaign's.
find "$artifacts" -maxdepth 1 -type f -delete
log=$build/fuzz.log
echo "fuzz.sh: $seconds s, $jobs job(s); log $log"
set +e
"$build/fuzz/fuzz_run" "$corpus" "$root/fuzz/corpus" "$root/fuzz/regressions" \
  -dict="$root/fuzz/diruderero.dict" -max_total_time="$seconds" -timeout=10 \
  -rss_limit_mb=2048 -max_len=16384 -fork="$jobs" -ignore_crashes=1 \
  -ignore_timeouts=1 -ignore_ooms=1 -artifact_prefix="$artifacts/" \
  -print_final_stats=1 >"$log" 2>&1
status=$?
set -e
grep -E '^#[0-9]+|^INFO: exiting|stat::' "$log" | tail -3 || true
found=$(find "$artifacts" -maxdepth 1 -type f | sort)
if [ -n "$found" ]; then
  echo "fuzz.sh: findings:"
  echo "$found"
  exit 1
fi
if [ $status -ne 0 ]; then
  echo "fuzz.sh: the fuzzer exited with status $status; see $log" >&2
  tail -20 "$log" >&2
  exit 1
fi
echo "fuzz.sh: no findings"
