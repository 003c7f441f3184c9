#!/usr/bin/env bash
# The check program's output in Vim: `:cexpr system('diruderero-check n')`
# gives quickfix entries at the lines of the newcomer deck's mistakes, the
# file type plugin's :make gives the same with their types, and the syntax
# file loads without an error.
#
#   vim_quickfix.sh VIM CHECK_PROGRAM DECK_DIR EDITORS_VIM_DIR
set -uo pipefail
vim=$1
bin_dir=$(cd "$(dirname "$2")" && pwd)
vim_dir=$(cd "$4" && pwd)
run=$(mktemp -d)
trap 'rm -rf "$run"' EXIT
cp "$3"/*.dat "$run/"
cd "$run" || exit 1
export PATH="$bin_dir:$PATH"
"$vim" -Nu NONE -i NONE -es \
  -c "cexpr system('$(basename "$2") n')" \
  -c "redir! > cexpr.txt" \
  -c "for e in getqflist() | if e.valid | echo bufname(e.bufnr) . ':' . e.lnum | endif | endfor" \
  -c "redir END" -c "qa!"
"$vim" -Nu NONE -i NONE -es --cmd "set rtp^=$vim_dir" -c "filetype plugin on" -c "syntax on" \
  -c "e n.trans.dat" -c "silent make" \
  -c "redir! > make.txt" \
  -c "echo &filetype . ' ' . get(b:, 'current_syntax', '') . ' ' . v:errmsg" \
  -c "for e in getqflist() | if e.valid | echo e.lnum . e.type | endif | endfor" \
  -c "redir END" -c "qa!" >/dev/null
# Every entry with its text, the lines of a text joined by |.
"$vim" -Nu NONE -i NONE -es --cmd "set rtp^=$vim_dir" -c "filetype plugin on" \
  -c "e n.trans.dat" -c "silent make" \
  -c "redir! > notes.txt" \
  -c "for e in getqflist() | echo e.valid . ':' . e.lnum . ':' . substitute(e.text, '\\n', '|', 'g') | endfor" \
  -c "redir END" -c "qa!" >/dev/null
fail=0
expected_lines="7 7 25 25 34 34 37 40 40 41 41 44 44 45 45"
got=$(grep -o 'n.trans.dat:[0-9]*' cexpr.txt | cut -d: -f2 | tr '\n' ' ' | sed 's/ $//')
if [ "$got" != "$expected_lines" ]; then
  echo "vim: :cexpr gave entries at lines '$got', expected '$expected_lines'"
  fail=1
fi
head=$(grep -v '^$' make.txt | head -n 1)
if [ "$head" != "diruderero diruderero " ]; then
  echo "vim: file type, syntax and error after loading: '$head'"
  fail=1
fi
got=$(grep -v '^$' make.txt | tail -n +2 | tr '\n' ' ' | sed 's/ $//')
# The last message names the file only: an entry of the file, at no line.
expected_make="7E 7E 25E 25E 34E 34E 37E 40E 40E 41E 41E 44E 44E 45E 45E 0E"
if [ "$got" != "$expected_make" ]; then
  echo "vim: :make gave '$got', expected '$expected_make'"
  fail=1
fi
# The notes and the quoted input line are part of their message's entry;
# the only entry that is no message is the count at the end.
for want in "1:25:Unknown option.|        -porosty 0.25|did you mean '-porosity'?" \
            "1:37:Expected a keyword or option.|SPECIFED_VALUE_BC|did you mean 'SPECIFIED_VALUE_BC'?|read as part of CHEMISTRY_IC started at line 33" \
            "1:0:Stopping due to input errors.|the run stops here" \
            "0:0:16 errors, 0 warnings"; do
  if ! grep -qxF "$want" notes.txt; then
    echo "vim: no quickfix entry '$want'"
    fail=1
  fi
done
invalid=$(grep -c '^0:' notes.txt)
if [ "$invalid" != 1 ]; then
  echo "vim: $invalid entries that are no message, expected 1 (the count)"
  fail=1
fi
[ $fail = 0 ] && echo "vim: the quickfix list holds the deck's messages at their lines, with their notes"
exit $fail
