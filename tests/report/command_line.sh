#!/usr/bin/env bash
# The report program's command line and files, without a browser:
#   command_line.sh REPORT EXAMPLE_DIR ERROR_DECK_DIR CHECK
# usage errors (status 2); the default page name and the data file's name
# as the prefix; no file written but the page; a deck with errors still
# gives its page (status 1); a page that can not be written (no such
# directory, a full device, the data file itself) is status 3 with the
# reason, and the data file is left as it was. The check program's
# --report=FILE writes the same page beside its messages.
set -u
report=$(realpath "$1") example=$(realpath "$2") errors=$(realpath "$3") check=$(realpath "$4")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# expect STATUS PATTERN CMD...: the status and a line of the error stream.
expect() {
  local want=$1 pattern=$2; shift 2
  "$@" >"$work/out" 2>"$work/err"
  local got=$?
  [ "$got" = "$want" ] || fail "$* : status $got, not $want ($(cat "$work/err"))"
  if [ -n "$pattern" ] && ! grep -q -- "$pattern" "$work/err"; then
    fail "$* : no '$pattern' in: $(cat "$work/err")"
  fi
}

cp -r "$example" "$work/deck"
cd "$work/deck" || exit 1
prefix=$(basename "$(ls ./*.trans.dat)" .trans.dat)
before=$(ls | sort)
sum=$(md5sum "$prefix.trans.dat")

expect 2 'Usage: diruderero-report' "$report"
expect 2 'unknown option --colour' "$report" --colour "$prefix"
expect 2 '-o needs a file name' "$report" "$prefix" -o
expect 2 'Usage' "$report" "$prefix" kalvo.dat extra

expect 0 '' "$report" "$prefix.trans.dat"
grep -q "the report is $prefix.html" "$work/out" || fail "no report line: $(cat "$work/out")"
[ -s "$prefix.html" ] || fail "no $prefix.html"
grep -q '</html>' "$prefix.html" || fail "$prefix.html not whole"
after=$(ls | sort)
[ "$after" = "$(printf '%s\n%s.html' "$before" "$prefix" | sort)" ] ||
  fail "files written besides the page: $after"
rm "$prefix.html"
expect 0 '' "$report" "$prefix" -o page.html
[ -s page.html ] || fail "-o page.html not written"
expect 0 '' "$report" "$prefix" --output=page2.html
[ -s page2.html ] || fail "--output=page2.html not written"
rm -f page.html page2.html

expect 3 "can not write no/such/dir/p.html: No such file or directory" \
  "$report" "$prefix" -o no/such/dir/p.html
expect 3 "can not write /dev/full: No space left on device" "$report" "$prefix" -o /dev/full
expect 3 "can not write $prefix.trans.dat: it is a file the run reads" \
  "$report" "$prefix" -o "$prefix.trans.dat"
[ "$(md5sum "$prefix.trans.dat")" = "$sum" ] || fail "the data file was changed"
[ "$(ls | sort)" = "$before" ] || fail "a failed write left files: $(ls)"

"$report" "$prefix" -o by_report.html >/dev/null
expect 0 '' "$check" --report=by_check.html "$prefix"
grep -q "0 errors" "$work/out" || fail "check --report printed no messages: $(cat "$work/out")"
# The same page but for its generator line.
cmp -s <(grep -v '^<meta name="generator"' by_report.html) \
       <(grep -v '^<meta name="generator"' by_check.html) ||
  fail "check --report wrote another page than the report program"
rm -f by_report.html by_check.html
expect 3 "diruderero-check: can not write no/dir/p.html: No such file or directory" \
  "$check" --report=no/dir/p.html "$prefix"

cp -r "$errors" "$work/errors"
cd "$work/errors" || exit 1
bad=$(basename "$(ls ./*.trans.dat)" .trans.dat)
expect 1 '' "$report" "$bad"
grep -q '"severity":"error"' "$bad.html" || fail "the page of $bad holds no error"
[ ! -e Kalvo.tmp ] && [ ! -e "$bad.log" ] || fail "a data file or log was written"

[ "$failures" = 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "command_line: all checks passed"
