#!/usr/bin/env bash
# The outputs under the faults a workstation has: a full device, a second
# run in the same directory, a run stopped by a signal, an output that is
# an input, closed standard streams. Each case says PASS or FAIL; the script
# fails when one fails.
#
#   tests/outputs/faults.sh PROGRAM EXAMPLES_DIR EXPECTED_DIR DECK_GENERATOR [PREVIEW [CHECK]]
#
# EXPECTED_DIR holds the expected files of the examples (NAME/expected);
# PREVIEW and CHECK are the preview and check programs ("-" for none). The cases of an
# unprivileged user run as nobody (setpriv) when the script runs as root,
# and are skipped with a message otherwise.
set -uo pipefail
program=$(realpath "$1")
examples=$(realpath "$2")
expected=$(realpath "$3")
generator=$(realpath "$4")
preview=""
[ "${5:--}" != - ] && preview=$(realpath "$5")
checker=${6:+$(realpath "$6")}
work=$(mktemp -d)
# Open to the unprivileged user of the cases below.
chmod 755 "$work"
trap 'umount "$work/tmpfs" 2>/dev/null; rm -rf "$work"' EXIT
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

# The big deck in the directory $1 (made once).
big_deck() {
  [ -f "$work/big/bench.trans.dat" ] || python3 "$generator" 300000 "$work/big" >/dev/null
  cp "$work/big"/* "$1/"
}

# The entries of directory $1 besides the big deck's inputs, its outputs
# and the console.
left_in() {
  (cd "$1" && ls -A | grep -vE '^(bench\.trans\.dat|bench\.chem\.dat|kalvo\.dat|Kalvo\.tmp|bench\.log|console)$')
}

# 4. A signal during the write of a large data file (the run held still
# with SIGSTOP once its console says it writes, before it cleans up): the
# previous data file stays as it was, nothing hidden is left, the status is
# the signal's, and the log is this run's (but after SIGKILL, which no
# program sees).
case_signal_during_write() {
  local sig=$1 number=$2
  local d=$work/signal_$sig
  mkdir -p "$d"
  big_deck "$d"
  local attempt ok=0 why="the run was never caught writing"
  for attempt in 1 2 3 4 5 6 7 8; do
    echo "previous data file" >"$d/Kalvo.tmp"
    echo "previous log" >"$d/bench.log"
    rm -f "$d/console"
    (cd "$d" && exec "$program" bench 2>console </dev/null) &
    local pid=$!
    local waited=0
    until ! kill -0 $pid 2>/dev/null || [ $waited -ge 60000 ]; do
      grep -q '^Write qor' "$d/console" 2>/dev/null && break
      sleep 0.001
      waited=$((waited + 1))
    done
    if ! kill -STOP $pid 2>/dev/null; then
      wait $pid
      continue
    fi
    if grep -q '^Clean up' "$d/console" || ! grep -q '^Write qor' "$d/console"; then
      # Caught too late (or not at all): let it end and try again.
      kill -CONT $pid
      wait_end $pid
      continue
    fi
    kill -"$sig" $pid
    kill -CONT $pid 2>/dev/null
    local status
    wait_end $pid
    status=$?
    ok=1
    [ $status -eq $((128 + number)) ] || { why="status $status"; ok=0; }
    [ "$(cat "$d/Kalvo.tmp")" == "previous data file" ] || { why="Kalvo.tmp changed"; ok=0; }
    local left
    left=$(left_in "$d")
    [ -z "$left" ] || { why="left behind: $left"; ok=0; }
    if [ "$sig" != KILL ]; then
      grep -q '^Processing flow and transport data file.$' "$d/bench.log" ||
        { why="no log of the run"; ok=0; }
    fi
    break
  done
  [ $ok = 1 ] && pass "SIG$sig during the write" || fail "SIG$sig during the write: $why"
}

# 4a. Over the file-size limit (ulimit -f): the write fails with its reason
# instead of the process ending by SIGXFSZ; the previous data file stays,
# nothing is left, the log of this run says why.
case_file_size_limit() {
  local d=$work/file_size_limit
  mkdir -p "$d"
  big_deck "$d"
  echo "previous data file" >"$d/Kalvo.tmp"
  (cd "$d" && ulimit -f 2048 && exec "$program" bench 2>console </dev/null)
  local status=$? ok=1
  local err=$'ERROR: Writing data file, Kalvo.tmp: File too large.\nStopping.\n'
  [ $status -eq 1 ] || { echo "status $status"; ok=0; }
  [ "$(tail -n 2 "$d/console")" == "${err%$'\n'}" ] || { echo "console: $(tail -n 2 "$d/console")"; ok=0; }
  [ "$(tail -n 2 "$d/bench.log")" == "${err%$'\n'}" ] || { echo "log: $(tail -n 2 "$d/bench.log")"; ok=0; }
  [ "$(cat "$d/Kalvo.tmp")" == "previous data file" ] || { echo "Kalvo.tmp changed"; ok=0; }
  local left
  left=$(left_in "$d")
  [ -z "$left" ] || { echo "left behind: $left"; ok=0; }
  [ $ok = 1 ] && pass "file-size limit" || fail "file-size limit"
}

# 4b. A file system that fills within the log's last line (a small tmpfs,
# filled to the page): status 1 with the reason, the log without its
# closing line, the previous data file in place. Needs root to mount.
case_full_within_last_line() {
  local m=$work/tmpfs
  mkdir -p "$m"
  if ! mount -t tmpfs -o size=4m tmpfs "$m" 2>/dev/null; then
    echo "SKIP: full file system within the log's last line (no tmpfs can be mounted here)"
    return
  fi
  local d=$m/run
  mkdir "$d"
  cp "$examples/confined"/* "$d/"
  # A comment on the END line (echoed with it) puts the log's end 6 bytes
  # before a page boundary, so that its closing line needs a page more.
  local page=4096
  local log=$expected/confined/expected/confined.log
  local closing=19 # "\nDIRUDERERO done.\n\n"
  local before=$(($(stat -c %s "$log") - closing))
  local pad=$(((2 * page - 6 - before) % page))
  local comment
  comment=" #$(head -c $((pad - 2)) /dev/zero | tr '\0' x)"
  sed -i "s/^END\$/END$comment/" "$d/confined.trans.dat"
  echo "previous data file" >"$d/Kalvo.tmp"
  local data_pages=$((($(stat -c %s "$expected/confined/expected/Kalvo.tmp") + page - 1) / page))
  local log_pages=$(((before + pad + page - 1) / page))
  local free
  free=$(df -B1 --output=avail "$m" | tail -n 1)
  head -c $((free - (data_pages + log_pages) * page)) /dev/zero >"$m/filler"
  (cd "$d" && "$program" confined 2>"$work/full_console" </dev/null)
  local status=$? ok=1
  [ $status -eq 1 ] || { echo "status $status"; ok=0; }
  local err=$'ERROR: Writing input echo file, confined.log: No space left on device.\nStopping.\n'
  same_text console "$(cat "$expected/confined/expected/console"; printf '%s' "$err"; echo x)" \
    "$work/full_console" || ok=0
  # The clean log with the comment, without its closing line.
  head -c "$before" "$log" | sed "s/^\tEND\$/\tEND$comment/" >"$work/log_before"
  cmp -s "$work/log_before" "$d/confined.log" || { echo "log: $(tail -c 60 "$d/confined.log")"; ok=0; }
  [ "$(cat "$d/Kalvo.tmp")" == "previous data file" ] || { echo "Kalvo.tmp changed"; ok=0; }
  local left
  left=$(cd "$d" && ls -A | grep -E '^\.' || true)
  [ -z "$left" ] || { echo "left behind: $left"; ok=0; }
  umount "$m"
  [ $ok = 1 ] && pass "full file system within the log's last line" ||
    fail "full file system within the log's last line"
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
case_signal_during_write QUIT 3
case_signal_during_write USR1 10
case_signal_during_write KILL 9
set +m
case_file_size_limit
case_full_within_last_line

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
# 7. Two outputs that are one file, through links made before the run:
# status 1, both named, no file touched.
case_outputs_one_file() {
  local label=$1 run=$2 links=$3 text=$4
  local d
  d=$(fresh flow_only)
  (cd "$d" && eval "$links")
  local before
  before=$(cd "$d" && ls -lA --time-style=+ && md5sum -- * 2>/dev/null)
  (cd "$d" && "$run" flow_only 2>console </dev/null)
  local status=$? ok=1
  [ $status -eq 1 ] || { echo "status $status"; ok=0; }
  mv "$d/console" "$work/one_file_console"
  same_text console "${text}x" "$work/one_file_console" || ok=0
  [ "$before" == "$(cd "$d" && ls -lA --time-style=+ && md5sum -- * 2>/dev/null)" ] ||
    { echo "files changed"; ok=0; }
  [ $ok = 1 ] && pass "$label" || fail "$label"
}

one_file=$'\nERROR: Can\'t open temporary data file, Kalvo.tmp: it is the same file as flow_only.log.\n'
case_outputs_one_file "log linked to Kalvo.tmp" "$program" \
  'echo previous >Kalvo.tmp; ln -s Kalvo.tmp flow_only.log' "${head_lines}${one_file}"
case_outputs_one_file "Kalvo.tmp linked to the log" "$program" \
  'echo previous >flow_only.log; ln -s flow_only.log Kalvo.tmp' "${head_lines}${one_file}"
case_outputs_one_file "Kalvo.tmp a dangling link to the log" "$program" \
  'ln -s flow_only.log Kalvo.tmp' "${head_lines}${one_file}"
case_outputs_one_file "both linked to a third file" "$program" \
  'ln -s third Kalvo.tmp; ln -s third flow_only.log' "${head_lines}${one_file}"
if [ -n "$preview" ]; then
  case_outputs_one_file "preview: log linked to the collection" "$preview" \
    'echo previous >flow_only.pvd; ln -s flow_only.pvd flow_only.log' \
    "${head_lines}"$'\nERROR: Can\'t open preview file, flow_only.pvd: it is the same file as flow_only.log.\n'
fi

# 8. A Kalvo.tmp with a second name (a hard link): both names get the new
# file.
case_hard_link() {
  local d
  d=$(fresh confined)
  mkdir "$d/simulator"
  echo "previous data file" >"$d/Kalvo.tmp"
  ln "$d/Kalvo.tmp" "$d/simulator/Kalvo.tmp"
  (cd "$d" && "$program" confined 2>/dev/null </dev/null)
  local status=$? ok=1
  [ $status -eq 0 ] || { echo "status $status"; ok=0; }
  for f in "$d/Kalvo.tmp" "$d/simulator/Kalvo.tmp"; do
    cmp -s "$f" "$expected/confined/expected/Kalvo.tmp" || { echo "$f differs"; ok=0; }
  done
  [ "$(stat -c %i "$d/Kalvo.tmp")" == "$(stat -c %i "$d/simulator/Kalvo.tmp")" ] ||
    { echo "the link was broken"; ok=0; }
  [ $ok = 1 ] && pass "hard-linked Kalvo.tmp" || fail "hard-linked Kalvo.tmp"
}
case_hard_link

# 9. A signal the caller ignores (trap '' HUP, nohup) stays ignored: the
# run goes on to its end.
case_ignored_signal() {
  local d=$work/ignored_signal
  mkdir -p "$d"
  big_deck "$d"
  (cd "$d" && trap '' HUP && exec "$program" bench 2>console </dev/null) &
  local pid=$! waited=0
  until ! kill -0 $pid 2>/dev/null || [ $waited -ge 60000 ]; do
    grep -q '^Write qor' "$d/console" 2>/dev/null && break
    sleep 0.001
    waited=$((waited + 1))
  done
  kill -HUP $pid 2>/dev/null
  wait $pid
  local status=$? ok=1
  [ $status -eq 0 ] || { echo "status $status"; ok=0; }
  [ "$(tail -n 2 "$d/bench.log" | head -n 1)" == "DIRUDERERO done." ] || { echo "log"; ok=0; }
  [ -s "$d/Kalvo.tmp" ] || { echo "no Kalvo.tmp"; ok=0; }
  [ $ok = 1 ] && pass "ignored SIGHUP" || fail "ignored SIGHUP"
}
case_ignored_signal

# 10. The check program's report to a full device: a status of its own and
# the reason on standard error.
if [ -n "$checker" ]; then
  d=$(fresh confined)
  for form in --format=text --format=json; do
    (cd "$d" && "$checker" $form confined >/dev/full 2>"$work/check_err")
    status=$?
    if [ $status -eq 3 ] && [ "$(cat "$work/check_err")" == \
      "diruderero-check: can not write the report: No space left on device" ]; then
      pass "check report $form to a full device"
    else
      fail "check report $form to a full device: status $status, $(cat "$work/check_err")"
    fi
  done
fi

# 11. As an unprivileged user (nobody): a directory that takes no new file
# while the outputs in it are writable (written in place), a read-only
# Kalvo.tmp (refused), a directory that can not be read (no lock: a
# warning).
as_nobody() { setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; }
if [ "$(id -u)" -ne 0 ] || ! as_nobody true 2>/dev/null; then
  echo "SKIP: the unprivileged user's cases (not root, or setpriv can not run)"
else
  d=$(fresh confined)
  cp "$expected/confined/expected/Kalvo.tmp" "$d/Kalvo.tmp"
  echo "previous data file" >"$d/Kalvo.tmp"
  echo "previous log" >"$d/confined.log"
  chmod 666 "$d/Kalvo.tmp" "$d/confined.log"
  chmod 555 "$d"
  (cd "$d" && as_nobody "$program" confined 2>"$work/nobody_console" </dev/null)
  status=$?
  ok=1
  [ $status -eq 0 ] || { echo "status $status: $(tail -n 3 "$work/nobody_console")"; ok=0; }
  cmp -s "$d/Kalvo.tmp" "$expected/confined/expected/Kalvo.tmp" || { echo "Kalvo.tmp"; ok=0; }
  cmp -s "$d/confined.log" "$expected/confined/expected/confined.log" || { echo "log"; ok=0; }
  cmp -s "$work/nobody_console" "$expected/confined/expected/console" || { echo "console"; ok=0; }
  [ $ok = 1 ] && pass "unwritable directory, writable outputs" ||
    fail "unwritable directory, writable outputs"

  d=$(fresh confined)
  echo "previous data file" >"$d/Kalvo.tmp"
  chmod 444 "$d/Kalvo.tmp"
  chmod 777 "$d"
  (cd "$d" && as_nobody "$program" confined 2>"$work/nobody_console" </dev/null)
  status=$?
  ok=1
  [ $status -eq 1 ] || { echo "status $status"; ok=0; }
  [ "$(cat "$d/Kalvo.tmp")" == "previous data file" ] || { echo "Kalvo.tmp changed"; ok=0; }
  [ "$(tail -n 1 "$work/nobody_console")" == "ERROR: Can't open temporary data file, Kalvo.tmp." ] ||
    { echo "console: $(tail -n 1 "$work/nobody_console")"; ok=0; }
  [ $ok = 1 ] && pass "read-only Kalvo.tmp refused" || fail "read-only Kalvo.tmp refused"

  d=$(fresh confined)
  chown 65534 "$d"
  chmod 300 "$d"
  (cd "$d" && as_nobody "$program" confined 2>"$work/nobody_console" </dev/null)
  status=$?
  ok=1
  [ $status -eq 0 ] || { echo "status $status"; ok=0; }
  {
    head -n 3 "$expected/confined/expected/console"
    echo "WARNING: Directory $d can not be locked (Permission denied); a second run in it at the same time would not be stopped."
    tail -n +4 "$expected/confined/expected/console"
  } >"$work/expected_console"
  diff -u "$work/expected_console" "$work/nobody_console" || ok=0
  chmod 700 "$d"
  cmp -s "$d/Kalvo.tmp" "$expected/confined/expected/Kalvo.tmp" || { echo "Kalvo.tmp"; ok=0; }
  [ $ok = 1 ] && pass "unreadable directory: the lock's warning" ||
    fail "unreadable directory: the lock's warning"
fi

case_closed_streams

if [ $failures -gt 0 ]; then
  echo "$failures output fault cases failed"
  exit 1
fi
echo "all output fault cases passed"
