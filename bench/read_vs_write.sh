#!/bin/bash
# The data file's read against its write, in alternating pairs: each pair
# runs the program (bench/diruderero-timed, whose write stage is the
# write of Kalvo.tmp) on the deck, then reads the Kalvo.tmp it wrote
# (bench/read-data-file, one read); prints every pair, the medians and the
# median of the pairs' ratios. The machine is shared: the pairs and their
# medians, not one run, are the figure.
#
#   bench/read_vs_write.sh BUILD_DIR DECK_DIR PREFIX [PAIRS]
#
# BUILD_DIR is a Release build with -DDIRUDERERO_BENCH=ON; DECK_DIR holds
# PREFIX.trans.dat (bench/gen_deck.py 1000000 DECK_DIR --prefix PREFIX).
set -euo pipefail
build=$(cd "$1" && pwd)
deck=$2
prefix=$3
pairs=${4:-11}
cd "$deck"
rows=()
for ((i = 1; i <= pairs; i++)); do
  write=$("$build/bench/diruderero-timed" "$prefix" 2>&1 >/dev/null | tail -n 1 |
          sed -n 's/.* write \([0-9.]*\) .*/\1/p')
  read=$("$build/bench/read-data-file" Kalvo.tmp 1 | sed -n 's/^read \([0-9.]*\) s.*/\1/p')
  if [ -z "$write" ] || [ -z "$read" ]; then
    echo "read_vs_write.sh: pair $i gave no time" >&2
    exit 1
  fi
  rows+=("$write $read")
  echo "pair $i: write $write s, read $read s"
done
printf '%s\n' "${rows[@]}" | python3 -c '
import statistics, sys
pairs = [tuple(map(float, l.split())) for l in sys.stdin if l.strip()]
w = statistics.median(p[0] for p in pairs)
r = statistics.median(p[1] for p in pairs)
q = statistics.median(p[1] / p[0] for p in pairs)
print(f"median write {w:.3f} s, median read {r:.3f} s, median read/write {q:.2f} ({len(pairs)} pairs)")
'
