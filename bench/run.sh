#!/usr/bin/env bash
# Builds the release binary and the benchmarks, generates the benchmark
# decks and reports, for each size: wall time, peak resident memory and
# memory per node, bytes of Kalvo.tmp, the time of each stage (read,
# accumulate, check, write), the formatting floor of the 1 million node
# deck (one thread, a fresh file) and the ratios the performance targets
# are stated in. Every figure is the median of the runs (the machine is
# shared: the fastest run says little about the usual one).
#
# Usage: bench/run.sh [--sizes "125000 1000000 8000000"] [--runs N]
#                     [--river-points N] [--river-jitter M]
#                     [--build DIR] [--work DIR] [--keep]
#
#   --sizes  node counts of the decks (default 125000 1000000 8000000)
#   --runs   runs per deck; the median is reported (default 3; decks of
#            more than 2 million nodes run twice: on a virtual machine the
#            first touch of memory the guest has not used before is slow,
#            and the first run of a large deck pays for it)
#   --river-points, --river-jitter
#            the river of the decks (gen_deck.py; default 300 points moved
#            up to 30 m in y), e.g. --sizes 255000 --river-points 32000 for
#            the river's share of the accumulate stage
#   --build  release build directory (default build-bench in the source tree)
#   --work   where the decks are generated and run (default a temporary
#            directory, removed at the end unless --keep)
#
# The stage times come from bench/diruderero-timed, the same program with a
# clock around each stage, run after the program itself in every run; it
# prints them to standard error at the end of the run.
# Peak resident memory is GNU time's maximum resident set size. Nothing here
# is part of the tests.
set -euo pipefail

src=$(cd "$(dirname "$0")/.." && pwd)
sizes="125000 1000000 8000000"
runs=3
build="$src/build-bench"
work=""
keep=0
river=()
while [ $# -gt 0 ]; do
  case $1 in
    --sizes) sizes=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    --work) work=$2; shift 2 ;;
    --keep) keep=1; shift ;;
    --river-points|--river-jitter) river+=("$1" "$2"); shift 2 ;;
    *) echo "usage: $0 [--sizes LIST] [--runs N] [--river-points N] [--river-jitter M]" \
         "[--build DIR] [--work DIR] [--keep]" >&2
       exit 2 ;;
  esac
done
if [ ! -x /usr/bin/time ]; then
  echo "bench/run.sh needs GNU time (/usr/bin/time)" >&2
  exit 2
fi
if [ -z "$work" ]; then
  work=$(mktemp -d /tmp/diruderero-bench.XXXXXX)
  [ "$keep" = 1 ] || trap 'rm -rf "$work"' EXIT
fi
mkdir -p "$work"

echo "== build (Release) in $build"
cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDIRUDERERO_BENCH=ON >/dev/null
ninja -C "$build" diruderero diruderero-timed diruderero-preview-timed format_floor >/dev/null
bin="$build/diruderero"
timed="$build/bench/diruderero-timed"

results="$work/results.txt"
: >"$results"
for n in $sizes; do
  deck="$work/deck-$n"
  echo "== deck of $n nodes"
  python3 "$src/bench/gen_deck.py" "$n" "$deck" ${river[@]+"${river[@]}"}
  nodes=$(sed -n 's/^# Benchmark deck: .* = \([0-9]*\) nodes\./\1/p' "$deck/bench.trans.dat")
  r=$runs
  [ "$n" -gt 2000000 ] && [ "$r" -gt 2 ] && r=2
  : >"$deck/runs.txt"
  for ((i = 1; i <= r; i++)); do
    # The program itself for the wall time and peak memory, then the same
    # program with its stage clock for the time of each stage. Each run
    # writes a fresh Kalvo.tmp.
    (cd "$deck" && rm -f Kalvo.tmp bench.log &&
      /usr/bin/time -f "time %e %M" -o time.txt "$bin" bench 2>console.txt &&
      rm -f Kalvo.tmp bench.log && "$timed" bench 2>timed.txt) ||
      { echo "the run failed:"; tail "$deck/console.txt" "$deck/timed.txt"; exit 1; }
    read -r _ wall rss_kb <"$deck/time.txt"
    stages=$(sed -n 's/^stage times (s): //p' "$deck/timed.txt")
    echo "   run $i: wall ${wall}s, peak RSS ${rss_kb} KiB; $stages"
    echo "$wall $rss_kb $stages" >>"$deck/runs.txt"
  done
  # The median of every column.
  best=$(python3 - "$deck/runs.txt" <<'EOF'
import statistics, sys
rows = [l.split() for l in open(sys.argv[1]) if l.strip()]
out = []
for i, v in enumerate(rows[0]):
    try:
        out.append("%g" % statistics.median(float(r[i]) for r in rows))
    except ValueError:
        out.append(v)
print(" ".join(out))
EOF
)
  bytes=$(stat -c %s "$deck/Kalvo.tmp")
  echo "$nodes $bytes $best" >>"$results"
  if [ "$n" != 1000000 ] && [ "$keep" = 0 ]; then rm -f "$deck/Kalvo.tmp"; fi
done

floor_ms=""
parallel_ms=""
if [ -f "$work/deck-1000000/Kalvo.tmp" ]; then
  echo "== formatting floor of the 1 million node deck's Kalvo.tmp"
  # Five repetitions; the median is the floor. Also the write alone into a
  # fresh file, renamed over an existing one, and into a truncated one.
  "$build/bench/format_floor" --benchmark_repetitions=5 --benchmark_out="$work/floor.json" \
    --benchmark_out_format=json "$work/deck-1000000/Kalvo.tmp"
  floor_ms=$(python3 - "$work/floor.json" <<'EOF'
import json, sys
scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
times = [b["real_time"] * scale[b.get("time_unit", "ns")]
         for b in json.load(open(sys.argv[1]))["benchmarks"]
         if b["name"].startswith("format_floor") and b.get("run_type") != "aggregate"]
import statistics
print(statistics.median(times))
EOF
)
  parallel_ms=$(python3 - "$work/floor.json" <<'EOF'
import json, statistics, sys
scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
times = [b["real_time"] * scale[b.get("time_unit", "ns")]
         for b in json.load(open(sys.argv[1]))["benchmarks"]
         if b["name"].startswith("parallel_floor") and b.get("run_type") != "aggregate"]
print(statistics.median(times) if times else "")
EOF
)
  python3 - "$work/floor.json" <<'EOF'
import json, statistics, sys
scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
by = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("run_type") == "aggregate":
        continue
    by.setdefault(b["name"].split("/")[0], []).append(b["real_time"] * scale[b.get("time_unit", "ns")])
for name in ("format_floor", "parallel_floor", "format_only", "write_fresh", "write_replace",
             "write_truncate"):
    if name in by:
        print("   %-15s median %8.1f ms (%d repetitions)" % (name, statistics.median(by[name]), len(by[name])))
EOF
fi

preview_line=""
if [ -d "$work/deck-1000000" ]; then
  # The preview of the 1 million node deck, binary and as text (--ascii),
  # in alternating pairs in fresh directories: the write stage of its
  # periods (bench/diruderero-preview-timed) and the bytes of the first
  # period's four files.
  echo "== preview of the 1 million node deck (binary and --ascii, alternating)"
  pv="$work/preview"
  : >"$work/preview.txt"
  for ((i = 1; i <= runs; i++)); do
    for form in binary ascii; do
      rm -rf "$pv" && mkdir -p "$pv" && cp "$work/deck-1000000"/bench.* "$work/deck-1000000"/kalvo.dat "$pv"/
      opt=(); [ "$form" = ascii ] && opt=(--ascii)
      (cd "$pv" && "$build/bench/diruderero-preview-timed" "${opt[@]}" bench >/dev/null 2>timed.txt) ||
        { echo "the preview failed:"; tail "$pv/timed.txt"; exit 1; }
      write=$(sed -n 's/^stage times (s): .* write \([0-9.]*\) .*/\1/p' "$pv/timed.txt")
      periods=$(ls "$pv"/bench_*.vtr | wc -l)
      bytes=$(cat "$pv"/bench_1.vtr "$pv"/bench_1.*.vtp | wc -c)
      echo "   $form run $i: write ${write}s for $periods periods, first period's files $bytes bytes"
      echo "$form $write $periods $bytes" >>"$work/preview.txt"
    done
  done
  rm -rf "$pv"
  preview_line=$(python3 - "$work/preview.txt" "$results" <<'EOF2'
import statistics, sys
rows = [l.split() for l in open(sys.argv[1]) if l.strip()]
program = next((float(l.split()[2]) for l in open(sys.argv[2])
                if 900000 <= int(l.split()[0]) <= 1100000), None)
med = {f: (statistics.median(float(r[1]) / int(r[2]) for r in rows if r[0] == f),
           statistics.median(int(r[3]) for r in rows if r[0] == f)) for f in ("binary", "ascii")}
(bt, bb), (at, ab) = med["binary"], med["ascii"]
print("preview (1M deck), write and bytes per period: binary %.3f s, %d bytes; "
      "--ascii %.3f s, %d bytes; "
      "%.1f x faster, %.1f x smaller (target >= 5 each)" % (bt, bb, at, ab, at / bt, ab / bb))
if program:
    print("preview binary write per period / program's whole run = %.2f (target <= 1)"
          % (bt / program))
EOF2
)
fi

echo
echo "== results (median of the runs of each deck)"
python3 - "$results" "$floor_ms" "$parallel_ms" <<'EOF'
import sys
rows = []
for line in open(sys.argv[1]):
    f = line.split()
    nodes, size, wall, rss = int(f[0]), int(f[1]), float(f[2]), float(f[3]) * 1024
    st = dict(zip(f[4::2], map(float, f[5::2])))
    rows.append((nodes, size, wall, rss, st))
floor = float(sys.argv[2]) / 1000 if sys.argv[2] else None
parallel = float(sys.argv[3]) / 1000 if len(sys.argv) > 3 and sys.argv[3] else None
MiB = 1 << 20
print("%10s %9s %10s %9s %12s %8s %8s %8s %8s" %
      ("nodes", "wall s", "RSS MiB", "RSS/node", "Kalvo bytes", "read", "accum", "check",
       "write"))
for nodes, size, wall, rss, st in rows:
    print("%10d %9.3f %10.1f %9.0f %12d %8.3f %8.3f %8.3f %8.3f" %
          (nodes, wall, rss / MiB, rss / nodes, size, st.get("read", 0),
           st.get("accumulate", 0), st.get("check", 0), st.get("write", 0)))
print("RSS/node: peak resident bytes per node")
one = next((r for r in rows if 900000 <= r[0] <= 1100000), None)
eight = next((r for r in rows if 7200000 <= r[0] <= 8800000), None)
if one and floor:
    print("formatting floor (1M deck, one thread, fresh file): %.3f s" % floor)
    print("end-to-end / floor = %.2f (target <= 1.0)" % (one[2] / floor))
    print("write stage / floor = %.2f (target <= 0.6)" % (one[4].get("write", 0) / floor))
if one and parallel:
    print("parallel floor (1M deck, every core, fresh file): %.3f s" % parallel)
    print("end-to-end / parallel floor = %.2f (target <= 2.0)" % (one[2] / parallel))
if one:
    print("peak RSS per node (1M) = %.0f bytes (target <= 300)" % (one[3] / one[0]))
if eight:
    print("peak RSS per node (8M) = %.0f bytes (target <= 300)" % (eight[3] / eight[0]))
if one and eight:
    print("8M / 1M wall time = %.2f for %.2f x the nodes (target <= 8.5)"
          % (eight[2] / one[2], eight[0] / one[0]))
EOF
[ -n "$preview_line" ] && echo "$preview_line"
echo "work directory: $work"
