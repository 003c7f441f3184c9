#!/usr/bin/env bash
# The outputs under the faults a workstation has: a full device, a second
# run in the same directory, a run stopped by a signal, an output that is
# an input, closed standard streams. Each case says PASS or FAIL; the script
# fails when one fails.
#
#   tests/outputs/faults.sh PROGRAM EXAMPLES_DIR EXPECTED_DIR DECK_GENERATOR
#
# EXPECTED_DIR holds the expected files of the examples (NAME/expected).
set -uo pipefail
program=$(realpath "$1")
examples=$(realpath "$2")
expected=$(realpath "$3")
generator=$(realpath "$4")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

pass() { echo "PASS: $1"; }
fail() {
  echo "FAIL: $1"
  failures=$((failures + 1))
}

# A fresh directory holding the example NAME; prints its path.
fresh() {
  local dir=$work/$1.$RANDOM$RANDOM
  mkdir -p "$dir"
  cp "$examples/$1"/* "$dir/"
  echo "$dir"
}

# The checksums of the inputs of a directory, to see that none changed.
sums() { (cd "$1" && md5sum -- *.dat 2>/dev/null); }

# The example's expected console up to and including the line $2, then the
# lines after it in $3.
console_until() {
  awk -v stop="$2" '{ print } $0 == stop { exit }' "$expected/$1/expected/console"
  printf '%s' "$3"
}

# The expected log of a run of example $1 that failed after echoing its
# whole input: the clean run's log without its closing line, then $2.
log_without_done() {
  local log=$expected/$1/expected/$1.log
  head -c $(($(stat -c %s "$log") - $(printf '\nDIRUDERERO done.\n\n' | wc -c))) "$log"
  printf '%s' "$2"
}

# The status of process $1 once it has ended: with job control, wait also
# reports a stop (status 128 + SIGSTOP), so it waits again after one.
stopped_status=$((128 + $(kill -l STOP)))
wait_end() {
  local status
  while :; do
    wait "$1"
    status=$?
    [ $status -ne $stopped_status ] && return $status
  done
}

same_text() { # label expected-text actual-file (the text ends with an "x" after its last newline)
  printf '%s' "${2%x}" >"$work/expected_text"
  diff -u --label "expected $1" --label "actual $1" "$work/expected_text" "$3" | head -40
  return "${PIPESTATUS[0]}"
}

# 1. The data file on a full device: the run stops with the reason, the log
# says so, status 1, no closing line.
case_data_file_full() {
  local d
  d=$(fresh confined)
  ln -s /dev/full "$d/Kalvo.tmp"
  (cd "$d" && "$program" confined 2>console </dev/null)
  local status=$? ok=1
  local err=$'ERROR: Writing data file, Kalvo.tmp: No space left on device.\nStopping.\n'
  [ $status -eq 1 ] || { echo "status $status"; ok=0; }
  same_text console "$(console_until confined 'Write qor...' "$err"; echo x)" "$d/console" || ok=0
  same_text log "$(log_without_done confined "$err"; echo x)" "$d/confined.log" || ok=0
  [ -L "$d/Kalvo.tmp" ] || { echo "the link Kalvo.tmp was replaced"; ok=0; }
  [ $ok = 1 ] && pass "data file on a full device" || fail "data file on a full device"
}

# 2. The log on a full device: status 1, the reason on the console, no
# data file left behind.
case_log_full() {
  local d
  d=$(fresh confined)
  ln -s /dev/full "$d/confined.log"
  (cd "$d" && "$program" confined 2>console </dev/null)
  local status=$? ok=1
  [ $status -eq 1 ] || { echo "status $status"; ok=0; }
  local err=$'ERROR: Writing input echo file, confined.log: No space left on device.\nStopping.\n'
  same_text console "$(console_until confined $'\tDatabase file: kalvo.dat' "$err"; echo x)" \
    "$d/console" || ok=0
  [ ! -e "$d/Kalvo.tmp" ] || { echo "Kalvo.tmp written"; ok=0; }
  [ $ok = 1 ] && pass "log on a full device" || fail "log on a full device"
}

# 3. A second run while another holds the directory: it stops at once,
# naming the directory and the other process, and touches no file.
case_second_run() {
  local d
  d=$(fresh confined)
  echo "previous data file" >"$d/Kalvo.tmp"
  echo "previous log" >"$d/confined.log"
  local before
  before=$(cd "$d" && ls -a && md5sum -- *)
  # flock(1) holds the lock of the directory while the program runs.
  (cd "$d" && flock . sh -c 'echo $PPID >holder.pid; "$0" confined 2>console </dev/null' \
    "$program")
  local status=$? ok=1
  local holder
  holder=$(cat "$d/holder.pid")
  rm -f "$d/holder.pid"
  mv "$d/console" "$work/second_console"
  [ $status -eq 1 ] || { echo "status $status"; ok=0; }
  local text
  text=$(printf 'Initialize...\nProcess file names...\n\tFlow and transport data file: confined.trans.dat\n\nERROR: Directory %s is in use by another run (process %s); its output files are not touched.\n' \
    "$d" "$holder")
  same_text console "${text}"$'\n'"x" "$work/second_console" || ok=0
  [ "$before" == "$(cd "$d" && ls -a && md5sum -- *)" ] || { echo "files changed"; ok=0; }
  # Without the other run it runs.
  (cd "$d" && "$program" confined 2>/dev/null </dev/null) || { echo "the run after failed"; ok=0; }
  cmp -s "$d/Kalvo.tmp" "$expected/confined/expected/Kalvo.tmp" || { echo "data file"; ok=0; }
  [ $ok = 1 ] && pass "second run in the directory" || fail "second run in the directory"
}

# 4. A signal during the write of a large data file: the previous data file
# stays as it was, no temporary file remains, the status is the signal's.
case_signal_during_write() {
  local sig=$1 number=$2
  local d=$work/signal_$sig
  mkdir -p "$d"
  [ -f "$work/big/bench.trans.dat" ] || python3 "$generator" 300000 "$work/big" >/dev/null
  cp "$work/big"/* "$d/"
  local attempt ok=0 why="the run was never caught writing"
  for attempt in 1 2 3 4 5; do
    echo "previous data file" >"$d/Kalvo.tmp"
    rm -f "$d/console"
    (cd "$d" && exec "$program" bench 2>console </dev/null) &
    local pid=$!
    # Wait (bounded) until the data file is being written (its temporary
    # file has content), then hold the run still.
    local waited=0 temporary=""
    until ! kill -0 $pid 2>/dev/null || [ $waited -ge 60000 ]; do
      temporary=$(cd "$d" && ls -A | grep -E '^\.Kalvo\.tmp\.[0-9]+-[0-9]+$' || true)
      [ -n "$temporary" ] && [ -s "$d/$temporary" ] && break
      sleep 0.002
      waited=$((waited + 1))
    done
    if ! kill -STOP $pid 2>/dev/null; then
      wait $pid
      continue
    fi
    if [ -z "$temporary" ] || [ ! -s "$d/$temporary" ]; then
      # Already done: let it end and try again.
      kill -CONT $pid
      wait_end $pid
      continue
    fi
    kill -"$sig" $pid
    kill -CONT $pid
    local status
    wait_end $pid
    status=$?
    ok=1
    [ $status -eq $((128 + number)) ] || { why="status $status"; ok=0; }
    [ "$(cat "$d/Kalvo.tmp")" == "previous data file" ] || { why="Kalvo.tmp changed"; ok=0; }
    local left
    left=$(cd "$d" && ls -A | grep -vE '^(bench\.trans\.dat|bench\.chem\.dat|kalvo\.dat|Kalvo\.tmp|bench\.log|console)$')
    [ -z "$left" ] || { why="left behind: $left"; ok=0; }
    grep -q '^Processing flow and transport data file.$' "$d/bench.log" ||
      { why="no log of the run"; ok=0; }
    break
  done
  [ $ok = 1 ] && pass "SIG$sig during the write" || fail "SIG$sig during the write: $why"
}

# 5. An output that is an input: nothing is touched, status 1.
case_output_is_input() {
  local label=$1 example=$2 link=$3 target=$4 text=$5
  local d
  d=$(fresh "$example")
  ln -s "$target" "$d/$link"
  local before
  before=$(sums "$d")
  (cd "$d" && "$program" "$example" 2>console </dev/null)
  local status=$? ok=1
  [ $status -eq 1 ] || { echo "status $status"; ok=0; }
  [ "$before" == "$(sums "$d")" ] || { echo "an input changed"; ok=0; }
  [ -L "$d/$link" ] || { echo "the link $link was replaced"; ok=0; }
  same_text console "${text}x" "$d/console" || ok=0
  local left
  left=$(cd "$d" && ls -A | grep -E '^\.' || true)
  [ -z "$left" ] || { echo "left behind: $left"; ok=0; }
  [ $ok = 1 ] && pass "$label" || fail "$label"
}

# 6. Closed standard streams: nothing the program writes lands in its
# files.
case_closed_streams() {
  local d
  d=$(fresh confined)
  (cd "$d" && "$program" confined 0<&- 1>&- 2>&-)
  local status=$? ok=1
  [ $status -eq 0 ] || { echo "status $status"; ok=0; }
  cmp -s "$d/Kalvo.tmp" "$expected/confined/expected/Kalvo.tmp" || { echo "Kalvo.tmp"; ok=0; }
  cmp -s "$d/confined.log" "$expected/confined/expected/confined.log" || { echo "log"; ok=0; }
  [ $ok = 1 ] && pass "closed standard streams" || fail "closed standard streams"
}

case_data_file_full
case_log_full
case_second_run
# Job control, so that a background run does not ignore SIGINT.
set -m
case_signal_during_write TERM 15
case_signal_during_write INT 2
case_signal_during_write HUP 1
set +m

head_lines=$'Initialize...\nProcess file names...\n\tFlow and transport data file: flow_only.trans.dat\n'
case_output_is_input "log linked to the data file" flow_only flow_only.log flow_only.trans.dat \
  "${head_lines}"$'\nERROR: Can\'t open input echo file, flow_only.log: it is the same file as flow_only.trans.dat.\n'
case_output_is_input "Kalvo.tmp linked to the data file" flow_only Kalvo.tmp flow_only.trans.dat \
  "${head_lines}"$'\nERROR: Can\'t open temporary data file, Kalvo.tmp: it is the same file as flow_only.trans.dat.\n'
read_head=$'\tEcho with errors file: flow_only.log\nRead input...\nERROR: Can\'t open file, flow_only.kx.dat.\nStopping.\n'
case_output_is_input "Kalvo.tmp linked to a property file" flow_only Kalvo.tmp flow_only.kx.dat \
  "${head_lines}${read_head}"$'ERROR: Data file, Kalvo.tmp, is a file this run reads; it is not replaced.\n'
case_output_is_input "log linked to a property file" flow_only flow_only.log flow_only.kx.dat \
  "${head_lines}${read_head}"$'ERROR: Input echo file, flow_only.log, is a file this run reads; it is not replaced.\n'
case_closed_streams

if [ $failures -gt 0 ]; then
  echo "$failures output fault cases failed"
  exit 1
fi
echo "all output fault cases passed"
