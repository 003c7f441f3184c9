#!/usr/bin/env bash
# Builds the libFuzzer target with clang and runs a fuzzing campaign on the
# whole program.
#
#   scripts/fuzz.sh [seconds] [jobs]
#
# seconds: length of the campaign (default 90); jobs: parallel fuzzing
# processes (default 1). Seeds: fuzz/corpus (read only) and fuzz/diruderero.dict;
# new inputs go to $FUZZ_BUILD_DIR/corpus, findings (crash-*, leak-*,
# timeout-*, oom-*, slow-unit-*) to $FUZZ_BUILD_DIR/artifacts (those of an
# earlier campaign are moved to artifacts-earlier). The build directory is
# build/fuzz unless FUZZ_BUILD_DIR names another. Prints the number of
# executions; exits 1 when the campaign found anything, 2 when clang cannot
# build the target here.
set -euo pipefail
# The whole script is one function, read before it runs, so that editing
# this file during a long campaign cannot change the running one.
main() {
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-90}
jobs=${2:-1}
build=${FUZZ_BUILD_DIR:-$root/build/fuzz}
cc=${CLANGXX:-clang++}
# Exit status 2: no clang with the libFuzzer and sanitizer runtimes here.
if ! command -v "$cc" >/dev/null 2>&1; then
  echo "fuzz.sh: $cc not found; install clang and libclang-rt-dev" >&2
  exit 2
fi
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
printf '%s\n' '#include <cstddef>' '#include <cstdint>' \
  'extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }' \
  >"$probe/probe.cc"
if ! "$cc" -fsanitize=fuzzer,address,undefined "$probe/probe.cc" -o "$probe/probe" \
     >"$probe/out" 2>&1; then
  echo "fuzz.sh: $cc cannot link -fsanitize=fuzzer,address,undefined; install libclang-rt-dev" >&2
  cat "$probe/out" >&2
  exit 2
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER="$cc" -DDIRUDERERO_FUZZ=ON -DDIRUDERERO_TESTS=OFF >/dev/null
cmake --build "$build" --target fuzz_run
corpus=$build/corpus
artifacts=$build/artifacts
mkdir -p "$corpus" "$artifacts"
# Findings of an earlier campaign are not this campaign's: they are moved
# to artifacts-earlier.
if [ -n "$(find "$artifacts" -maxdepth 1 -type f)" ]; then
  mkdir -p "$build/artifacts-earlier"
  find "$artifacts" -maxdepth 1 -type f -exec mv -t "$build/artifacts-earlier" {} +
fi
log=$build/fuzz.log
: >"$log"
echo "fuzz.sh: $seconds s, $jobs job(s); log $log"
# libFuzzer's fork mode now and then ends before its time (a lost job
# directory); the campaign then goes on from the corpus for the time left.
end=$((SECONDS + seconds))
execs=0
runs=0
while [ $((end - SECONDS)) -gt 0 ] && [ $runs -lt 100 ]; do
  runs=$((runs + 1))
  start=$(wc -l <"$log")
  set +e
  "$build/fuzz/fuzz_run" "$corpus" "$root/fuzz/corpus" "$root/fuzz/regressions" \
    -dict="$root/fuzz/diruderero.dict" -max_total_time=$((end - SECONDS)) -timeout=10 \
    -rss_limit_mb=2048 -max_len=16384 -fork="$jobs" -ignore_crashes=1 \
    -ignore_timeouts=1 -ignore_ooms=1 -artifact_prefix="$artifacts/" \
    -print_final_stats=1 >>"$log" 2>&1
  status=$?
  set -e
  n=$(tail -n +$((start + 1)) "$log" | grep -oE '^#[0-9]+' | tail -1 | tr -d '#' || true)
  if [ -z "$n" ]; then
    echo "fuzz.sh: the fuzzer exited with status $status before running; see $log" >&2
    tail -20 "$log" >&2
    exit 1
  fi
  execs=$((execs + n))
done
grep -E '^#[0-9]+' "$log" | tail -1 || true
echo "fuzz.sh: $execs executions in $runs run(s) of the fuzzer"
found=$(find "$artifacts" -maxdepth 1 -type f | sort)
if [ -n "$found" ]; then
  echo "fuzz.sh: findings:"
  echo "$found"
  exit 1
fi
echo "fuzz.sh: no findings"
}
main "$@"; exit $?
