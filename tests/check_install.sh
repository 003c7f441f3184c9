#!/usr/bin/env bash
# Installs a build into a scratch prefix with `cmake --install` and checks
# what a user gets: the program (which runs an installed example and
# reports the project version), the manual page with its sections, the user
# guide and the example models.
#
#   check_install.sh CMAKE BUILD_DIR VERSION
set -uo pipefail
cmake=$1
build=$2
version=$3
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

fail=0
problem() { echo "install: $1"; fail=1; }

if ! "$cmake" --install "$build" --prefix "$prefix" >"$prefix/install.txt" 2>&1; then
  cat "$prefix/install.txt"
  echo "install: cmake --install failed"
  exit 1
fi

bin=$prefix/bin/diruderero
man=$prefix/share/man/man1/diruderero.1
doc=$prefix/share/doc/diruderero
[ -x "$bin" ] || problem "bin/diruderero missing"
[ -f "$man" ] || problem "share/man/man1/diruderero.1 missing"
[ -f "$doc/diruderero-user-guide.md" ] || problem "the user guide is missing"
for ex in confined flow_only multi_period steady_river; do
  [ -f "$doc/examples/$ex/$ex.trans.dat" ] || problem "example $ex missing"
done
[ $fail = 0 ] || exit 1

# The manual page: its sections, the command line and the exit status.
for section in NAME SYNOPSIS DESCRIPTION OPTIONS FILES 'EXIT STATUS' EXAMPLE 'SEE ALSO'; do
  grep -q "^\.SH $section\$" "$man" || problem "manual page lacks the section $section"
done
grep -q 'Usage: kalvoinput prefix \[database_file\]' "$man" || problem "manual page lacks the usage line"

# The installed program: version, help, and a run of an installed example.
out=$("$bin" --version) || problem "--version exit status not 0"
[ "$out" = "diruderero $version" ] || problem "--version printed '$out', not 'diruderero $version'"
"$bin" --help | grep -q '^Usage: diruderero prefix \[database_file\]$' || problem "--help lacks its usage line"
run=$prefix/run
cp -r "$doc/examples/flow_only" "$run"
(cd "$run" && "$bin" flow_only >/dev/null 2>&1) || problem "the installed flow_only example did not run cleanly"
[ "$(tail -n 2 "$run/flow_only.log" | head -n 1)" = "DIRUDERERO done." ] ||
  problem "the installed flow_only example's log does not end with DIRUDERERO done."

# The check program, its manual page, and the editor files where Vim and
# VS Code look for them.
check=$prefix/bin/diruderero-check
[ -x "$check" ] || problem "bin/diruderero-check missing"
[ -f "$prefix/share/man/man1/diruderero-check.1" ] || problem "diruderero-check.1 missing"
for f in syntax/diruderero.vim ftdetect/diruderero.vim ftplugin/diruderero.vim; do
  [ -f "$prefix/share/vim/vimfiles/$f" ] || problem "share/vim/vimfiles/$f missing"
done
for f in package.json language-configuration.json syntaxes/diruderero.tmLanguage.json; do
  [ -f "$prefix/share/diruderero/vscode/$f" ] || problem "share/diruderero/vscode/$f missing"
done
[ -f "$doc/editors.md" ] || problem "the guide to the editor files is missing"
if [ -x "$check" ]; then
  out=$("$check" --version) || problem "diruderero-check --version exit status not 0"
  [ "$out" = "diruderero-check $version" ] || problem "diruderero-check --version printed '$out'"
  (cd "$run" && "$check" flow_only >"$prefix/check.txt" 2>&1) ||
    problem "diruderero-check found errors in the installed flow_only example"
fi

[ $fail = 0 ] && echo "install: programs, manual pages, user guide, editor files and examples installed and working"
exit $fail
