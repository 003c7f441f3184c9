#!/usr/bin/env bash
# Runs one end-to-end deck and compares every output exactly.
#
# A deck is a directory holding the input files of a run, an optional file
# `args` (the command line after the program name, in shell quoting; by
# default the prefix of the deck's only *.trans.dat file), and `expected/`
# with `status` (the exit status), `console` (the standard error text) and
# every file the run must leave besides its inputs (normally Kalvo.tmp and
# prefix.log). A file the run writes that is not expected fails the deck,
# and so does anything written to standard output unless expected/stdout
# gives it.
set -uo pipefail
shopt -s nullglob
bin=$1
deck=$2
run=$(mktemp -d)
cap=$(mktemp -d)
trap 'rm -rf "$run" "$cap"' EXIT

inputs=()
for f in "$deck"/*; do
  name=$(basename "$f")
  case $name in expected|args) continue ;; esac
  cp -r "$f" "$run/"
  inputs+=("$name")
done

if [ -f "$deck/args" ]; then
  eval "args=($(cat "$deck/args"))"
else
  shopt -s nullglob
  decks=("$deck"/*.trans.dat)
  if [ ${#decks[@]} -ne 1 ]; then
    echo "deck $deck: no args file and not exactly one *.trans.dat" >&2
    exit 2
  fi
  name=$(basename "${decks[0]}")
  args=("${name%.trans.dat}")
fi

# With DECK_VALGRIND naming valgrind, the run is checked for memory errors
# and definite leaks as well; its findings fail the deck.
runner=()
if [ -n "${DECK_VALGRIND:-}" ]; then
  runner=("$DECK_VALGRIND" --quiet --leak-check=full --errors-for-leak-kinds=definite
          --error-exitcode=99 "--log-file=$cap/valgrind.log")
fi
(cd "$run" && "${runner[@]}" "$bin" "${args[@]}" >"$cap/stdout" 2>"$cap/console" </dev/null)
echo $? >"$cap/status"

fail=0
compare() { # expected actual label
  if [ ! -e "$2" ]; then
    echo "MISSING: $3 was not written"
    fail=1
  elif ! diff -u --label "expected/$3" --label "actual/$3" "$1" "$2"; then
    fail=1
  fi
}

[ -f "$deck/expected/status" ] || { echo "deck $deck: expected/status missing" >&2; exit 2; }
compare "$deck/expected/status" "$cap/status" status
if [ -f "$deck/expected/console" ]; then
  compare "$deck/expected/console" "$cap/console" console
else
  echo "deck $deck: expected/console missing" >&2
  exit 2
fi
if [ -f "$deck/expected/stdout" ]; then
  compare "$deck/expected/stdout" "$cap/stdout" stdout
elif [ -s "$cap/stdout" ]; then
  echo "UNEXPECTED standard output:"
  cat "$cap/stdout"
  fail=1
fi

for f in "$deck"/expected/*; do
  name=$(basename "$f")
  case $name in status|console|stdout) continue ;; esac
  compare "$f" "$run/$name" "$name"
done

for f in "$run"/*; do
  name=$(basename "$f")
  skip=0
  for i in "${inputs[@]}"; do [ "$i" = "$name" ] && skip=1; done
  [ -e "$deck/expected/$name" ] && skip=1
  if [ $skip = 0 ]; then
    echo "UNEXPECTED output file: $name"
    fail=1
  fi
done

# Inputs must be left as they were.
for i in "${inputs[@]}"; do
  if ! diff -r -q "$deck/$i" "$run/$i" >/dev/null; then
    echo "CHANGED input file: $i"
    fail=1
  fi
done

if [ -s "$cap/valgrind.log" ]; then
  echo "VALGRIND reported:"
  cat "$cap/valgrind.log"
  fail=1
fi

exit $fail
