#!/usr/bin/env bash
# The model report on a large deck: the report's run time against the
# program's, the page's size and its first-draw time in headless Chromium.
#
#   bench/report.sh [NODES] [BUILD_DIR]      (default 1000000, build/release)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
nodes=${1:-1000000}
build=$(realpath "${2:-$root/build/release}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$root/bench/gen_deck.py" "$nodes" "$work" --prefix bench >/dev/null
cd "$work"
# Median of five wall times of a command, in seconds.
median() {
  local t=()
  for _ in 1 2 3 4 5; do
    local s e
    s=$(date +%s.%N); "$@" >/dev/null 2>&1 || true; e=$(date +%s.%N)
    t+=("$(echo "$e - $s" | bc)")
  done
  printf '%s\n' "${t[@]}" | sort -n | sed -n 3p
}
program=$(median "$build/diruderero" bench)
report=$(median "$build/diruderero-report" bench -o bench.html)
echo "nodes $nodes: diruderero ${program} s, diruderero-report ${report} s" \
     "(ratio $(echo "scale=2; $report / $program" | bc))"
node "$root/bench/report_page.mjs" bench.html 3
