#!/usr/bin/env bash
# Every deck and example that runs cleanly, against itself and against its
# expected Kalvo.tmp: diruderero-diff finds them equal (status 0, nothing
# printed). A deck whose run stops with errors is refused (status 2).
#
#   own_data_files.sh DIFF DECK_OR_EXAMPLE_DIR:EXPECTED_DIR ...
set -uo pipefail
diff_program=$1
shift
fail=0
checked=0
for pair in "$@"; do
  deck=${pair%%:*}
  expected=${pair#*:}
  [ -f "$expected/Kalvo.tmp" ] || continue
  decks=("$deck"/*.trans.dat)
  [ ${#decks[@]} -eq 1 ] && [ -f "${decks[0]}" ] || continue
  # A deck run with a database argument is left to its own test.
  [ -f "$deck/args" ] && continue
  if [ "$(cat "$expected/status")" = 0 ]; then
    for other in "${decks[0]}" "$expected/Kalvo.tmp"; do
      out=$("$diff_program" "${decks[0]}" "$other" 2>&1)
      status=$?
      if [ $status -ne 0 ] || [ -n "$out" ]; then
        echo "FAIL: ${decks[0]} against $other: status $status"
        echo "$out" | head -20
        fail=1
      fi
    done
  else
    out=$("$diff_program" "${decks[0]}" "${decks[0]}" 2>&1)
    status=$?
    if [ $status -ne 2 ]; then
      echo "FAIL: ${decks[0]} has errors but gave status $status"
      fail=1
    fi
  fi
  checked=$((checked + 1))
done
[ $checked -gt 0 ] || { echo "FAIL: no deck was checked"; exit 1; }
echo "$checked decks and examples checked"
exit $fail
