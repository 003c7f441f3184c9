#!/usr/bin/env bash
# Runs the program under strace on fuzz inputs, set up as the fuzz target
# sets them up (fuzz.trans.dat, prop.dat, fuzz.head.dat, fuzz.chem.dat,
# kalvo.dat and a directory dir), and fails when any run opens a file for
# writing other than fuzz.log and Kalvo.tmp (and the new files they are
# written into and renamed from), or creates, links, renames or removes
# anything else, wherever the deck points it.
#
#   fuzz/check_writes.sh path/to/diruderero [inputs or directories...]
#
# Without inputs: fuzz/corpus and fuzz/regressions. Needs strace.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
program=$(realpath "$1")
shift
[ $# -gt 0 ] || set -- "$root/fuzz/corpus" "$root/fuzz/regressions"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bad=0
count=0
while IFS= read -r -d '' input; do
  run=$work/run
  rm -rf "$run" && mkdir -p "$run/dir"
  printf 'SOLUTION 1\nEND\n' >"$run/fuzz.chem.dat"
  printf 'SOLUTION_MASTER_SPECIES\n' >"$run/kalvo.dat"
  # Split at the separator line into the three input files.
  awk -v dir="$run" 'BEGIN { n = 0; names[0] = "fuzz.trans.dat"; names[1] = "prop.dat";
                             names[2] = "fuzz.head.dat"; out = dir "/" names[0]; printf "" > out }
       $0 == "@@@FILE@@@" && n < 2 { close(out); n++; out = dir "/" names[n]; printf "" > out; next }
       { print > out }' "$input"
  (cd "$run" && timeout 60 strace -f -qq -o "$work/trace" \
      -e trace=open,openat,creat,rename,renameat,renameat2,unlink,unlinkat,mkdir,mkdirat,truncate,link,linkat \
      "$program" fuzz >/dev/null 2>&1) || true
  # A call is allowed when every file it names is an output or the hidden
  # name an output is put in place from (".Kalvo.tmp.PID-N"): the unnamed
  # new file of an output (O_TMPFILE in the working directory, ".") is
  # given that name through /proc/self/fd.
  writes=$(grep -E 'O_WRONLY|O_RDWR|O_CREAT|O_TRUNC|creat\(|rename|unlink|mkdir|truncate|link' "$work/trace" |
           awk '{ line = $0; ok = 1; n = 0; unnamed = index(line, "O_TMPFILE") > 0
                  linking = index(line, "link(") > 0 || index(line, "linkat(") > 0
                  while (match(line, /"[^"]*"/)) {
                    name = substr(line, RSTART + 1, RLENGTH - 2); line = substr(line, RSTART + RLENGTH); n++
                    if (unnamed && name == ".") continue
                    if (linking && name ~ /^\/proc\/self\/fd\/[0-9]+$/) continue
                    if (name !~ /^(fuzz\.log|Kalvo\.tmp)$/ && name !~ /^\.(fuzz\.log|Kalvo\.tmp)\.[0-9]+-[0-9]+$/) ok = 0 }
                  if (!ok || n == 0) print $0 }' || true)
  if [ -n "$writes" ]; then
    echo "check_writes: $input:"
    echo "$writes"
    bad=1
  fi
  count=$((count + 1))
done < <(find "$@" -type f -print0 | sort -z)
echo "check_writes: $count inputs, $([ $bad = 0 ] && echo "no other file written" || echo "FOUND writes")"
exit $bad
