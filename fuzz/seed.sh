#!/usr/bin/env bash
# Refreshes the seed corpus and the dictionary of the fuzz target.
#
# corpus/: every end-to-end deck (tests/decks/*/*.trans.dat) and every
# example (examples/*/*.trans.dat), named after its directory; files the
# campaign added (other names) are kept. diruderero.dict: the keywords and
# option names of the keyword and option tables in src/, the file names the
# harness provides, the file separator and a few number forms.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
fuzz=$root/fuzz
mkdir -p "$fuzz/corpus" "$fuzz/regressions"
shopt -s nullglob
sep=$'\n@@@FILE@@@\n'
for f in "$root"/tests/decks/*/*.trans.dat "$root"/examples/*/*.trans.dat; do
  [ -f "$f" ] || continue  # a deck may test a data file that is a directory
  dir=$(dirname "$f")
  kind=$(basename "$(dirname "$dir")")
  prefix=$(basename "$f" .trans.dat)
  out="$fuzz/corpus/seed-$kind-$(basename "$dir")-$(basename "$f")"
  # A property file of the deck's directory (the first one the deck names
  # after a file word) becomes the harness' prop.dat, the prefix's head
  # file its fuzz.head.dat; the deck is rewritten to name them so.
  prop=$(sed 's/#.*//' "$f" | grep -oiE '(^|[[:space:]])f[a-z]*[[:space:]]+[^[:space:],;]+' |
         awk '{print $2}' | grep -vx "$prefix.head.dat" |
         while read -r n; do [ -f "$dir/$n" ] && echo "$n"; done | head -1 || true)
  deck=$(cat "$f"; echo x)
  deck=${deck%x}
  [ -n "$prop" ] && deck=${deck//"$prop"/prop.dat}
  [ -f "$dir/$prefix.head.dat" ] && deck=${deck//"$prefix.head.dat"/fuzz.head.dat}
  deck=${deck//"$prefix.log"/fuzz.log}
  {
    printf '%s' "$deck"
    if [ -n "$prop" ] || [ -f "$dir/$prefix.head.dat" ]; then
      printf '%s' "$sep"
      [ -n "$prop" ] && cat "$dir/$prop"
    fi
    if [ -f "$dir/$prefix.head.dat" ]; then
      printf '%s' "$sep"
      cat "$dir/$prefix.head.dat"
    fi
  } >"$out"
done

dict=$fuzz/diruderero.dict
{
  echo "# Keywords and option names of DIRUDERERO (made by fuzz/seed.sh)."
  # String literals of a table: an array declared as
  # `const char* const NAME[...] = {` up to `};`.
  literals() {
    awk '/const char\* const [a-z_]*\[[A-Z_]*\] = \{/ {on = 1}
         on { line = $0; sub(/\/\/.*/, "", line)
              while (match(line, /"[^"]*"/)) {
                print substr(line, RSTART + 1, RLENGTH - 2)
                line = substr(line, RSTART + RLENGTH) } }
         on && /\};/ {on = 0}' "$@" | sort -u
  }
  echo '# Keywords (matched without regard to case).'
  literals "$root"/src/input/reader.cc | while read -r word; do
    echo "\"$(echo "$word" | tr a-z A-Z)\""
  done
  echo '# Option names, with and without the dash.'
  literals "$root"/src/blocks/*.cc | while read -r word; do
    echo "\"-$word\""
    echo "\"$word\""
  done
  echo '# Files of the harness and the separator between them.'
  echo '"fuzz.trans.dat"'
  echo '"prop.dat"'
  echo '"fuzz.head.dat"'
  echo '"dir"'
  echo '"."'
  echo '"/dev/zero"'
  echo '"file"'
  echo '"\x0a@@@FILE@@@\x0a"'
  echo '# Number forms and separators.'
  for w in 1e999 -1e999 inf nan 0x1p3 1e-320 2147483647 2147483648 -1 '3*' '*' '\\' ';' '#' ','; do
    echo "\"$w\""
  done
} >"$dict"
echo "corpus: $(ls "$fuzz/corpus" | wc -l) files; dictionary: $(grep -c '^"' "$dict") entries"
