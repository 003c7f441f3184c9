#!/usr/bin/env bash
# Runs one example model of examples/ end to end and compares its outputs.
#
#   run_example.sh BIN EXAMPLE_DIR EXPECTED_DIR
#
# EXAMPLE_DIR holds the example's input files (its only *.trans.dat names
# the prefix). EXPECTED_DIR holds `status` (the exit status), `console` (the
# standard error text) and every file the run must write (Kalvo.tmp and
# prefix.log). The example must also run cleanly: exit status 0, no ERROR
# on the console or in the log, the log's closing line, and a data file
# that ends with THRU true. Nothing may be written to standard output, no
# other file may be written, and the inputs must be left as they were.
set -uo pipefail
shopt -s nullglob
bin=$1
example=$2
expected=$3

decks=("$example"/*.trans.dat)
if [ ${#decks[@]} -ne 1 ]; then
  echo "example $example: not exactly one *.trans.dat" >&2
  exit 2
fi
prefix=$(basename "${decks[0]}" .trans.dat)
for f in status console Kalvo.tmp "$prefix.log"; do
  [ -f "$expected/$f" ] || { echo "example $prefix: $expected/$f missing" >&2; exit 2; }
done

run=$(mktemp -d)
cap=$(mktemp -d)
trap 'rm -rf "$run" "$cap"' EXIT
cp -r "$example"/. "$run"/

(cd "$run" && "$bin" "$prefix" >"$cap/stdout" 2>"$cap/console" </dev/null)
echo $? >"$cap/status"

fail=0
problem() { echo "example $prefix: $1"; fail=1; }

# A clean run.
[ "$(cat "$cap/status")" = 0 ] || problem "exit status $(cat "$cap/status"), not 0"
grep -q 'ERROR' "$cap/console" && problem "errors on the console"
if [ -f "$run/$prefix.log" ]; then
  grep -q '^ERROR' "$run/$prefix.log" && problem "errors in $prefix.log"
  [ "$(tail -n 2 "$run/$prefix.log" | head -n 1)" = "DIRUDERERO done." ] ||
    problem "$prefix.log does not end with DIRUDERERO done."
fi
if [ -f "$run/Kalvo.tmp" ]; then
  grep -A1 '^C\.3\.99\.1 \.\. THRU$' "$run/Kalvo.tmp" | tail -n 1 | grep -qx '     t' ||
    problem "Kalvo.tmp does not end with THRU true"
fi
[ -s "$cap/stdout" ] && problem "unexpected standard output: $(head -c 200 "$cap/stdout")"

# The expected outputs, exactly.
compare() { # expected actual label
  if [ ! -e "$2" ]; then
    problem "$3 was not written"
  elif ! diff -u --label "expected/$3" --label "actual/$3" "$1" "$2"; then
    fail=1
  fi
}
compare "$expected/status" "$cap/status" status
compare "$expected/console" "$cap/console" console
compare "$expected/Kalvo.tmp" "$run/Kalvo.tmp" Kalvo.tmp
compare "$expected/$prefix.log" "$run/$prefix.log" "$prefix.log"

# No other output files; inputs unchanged.
for f in "$run"/*; do
  name=$(basename "$f")
  [ -e "$example/$name" ] || [ "$name" = Kalvo.tmp ] || [ "$name" = "$prefix.log" ] ||
    problem "unexpected output file $name"
done
for f in "$example"/*; do
  name=$(basename "$f")
  cmp -s "$f" "$run/$name" || problem "input file $name changed"
done

[ $fail = 0 ] && echo "example $prefix ran cleanly and wrote the expected files"
exit $fail
