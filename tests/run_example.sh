#!/usr/bin/env bash
# Runs every example deck under examples/ and requires a clean run: exit
# status 0, no ERROR on the console or in the log, the log's closing line,
# and a data file that ends with the last THRU record.
set -uo pipefail
shopt -s nullglob
bin=$1
examples=$2
fail=0
count=0
for dir in "$examples"/*/; do
  for deck in "$dir"*.trans.dat; do
    prefix=$(basename "$deck" .trans.dat)
    count=$((count + 1))
    run=$(mktemp -d)
    cp -r "$dir"/* "$run"/
    problem=""
    if ! (cd "$run" && "$bin" "$prefix" >/dev/null 2>"$run/console.txt" </dev/null); then
      problem="exit status not 0"
    elif grep -q 'ERROR' "$run/console.txt"; then
      problem="errors on the console"
    elif [ ! -f "$run/$prefix.log" ] || grep -q '^ERROR' "$run/$prefix.log"; then
      problem="errors in $prefix.log"
    elif [ "$(tail -n 2 "$run/$prefix.log" | head -n 1)" != "DIRUDERERO done." ]; then
      problem="$prefix.log does not end with DIRUDERERO done."
    elif [ ! -f "$run/Kalvo.tmp" ] ||
         ! grep -A1 '^C\.3\.99\.1 \.\. THRU$' "$run/Kalvo.tmp" | tail -n 1 | grep -qx '     t'; then
      problem="Kalvo.tmp does not end with THRU true"
    fi
    if [ -n "$problem" ]; then
      echo "example $prefix failed: $problem"
      cat "$run/console.txt"
      [ -f "$run/$prefix.log" ] && grep -E '^(ERROR|WARNING)' "$run/$prefix.log"
      fail=1
    else
      echo "example $prefix ran cleanly"
    fi
    rm -rf "$run"
  done
done
if [ $count -eq 0 ]; then
  echo "no example decks under $examples"
  fail=1
fi
exit $fail
