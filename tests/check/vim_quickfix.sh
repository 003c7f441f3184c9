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
expected_make="7e 7e 25e 25e 34e 34e 37e 40e 40e 41e 41e 44e 44e 45e 45e 0e"
if [ "$got" != "$expected_make" ]; then
  echo "vim: :make gave '$got', expected '$expected_make'"
  fail=1
fi
[ $fail = 0 ] && echo "vim: the quickfix list holds the deck's messages at their lines"
exit $fail
