#!/usr/bin/env bash
# Runs every example deck under examples/ and requires a clean run: exit
# status 0 and no ERROR in the log.
set -uo pipefail
bin=$1
examples=$2
fail=0
for dir in "$examples"/*/; do
  shopt -s nullglob
  for deck in "$dir"*.trans.dat; do
    prefix=$(basename "$deck" .trans.dat)
    run=$(mktemp -d)
    cp -r "$dir"/* "$run"/
    if ! (cd "$run" && "$bin" "$prefix" >/dev/null 2>"$run/console.txt"); then
      echo "example $prefix failed:"
      cat "$run/console.txt"
      fail=1
    elif grep -q '^ERROR' "$run/$prefix.log"; then
      echo "example $prefix logged errors:"
      grep '^ERROR' "$run/$prefix.log"
      fail=1
    fi
    rm -rf "$run"
  done
done
exit $fail
