#!/usr/bin/env bash
# Installs a build into a scratch prefix with `cmake --install` and checks
# what a user gets: the program (which runs an installed example and
# reports the project version), the model preview, the compressed manual
# pages with their sections, the user guide, the copyright file and
# changelog, and the example models.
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
preview=$prefix/bin/diruderero-preview
man=$prefix/share/man/man1/diruderero.1.gz
preview_man=$prefix/share/man/man1/diruderero-preview.1.gz
doc=$prefix/share/doc/diruderero
[ -x "$bin" ] || problem "bin/diruderero missing"
[ -x "$preview" ] || problem "bin/diruderero-preview missing"
[ -f "$man" ] || problem "share/man/man1/diruderero.1.gz missing"
[ -f "$preview_man" ] || problem "share/man/man1/diruderero-preview.1.gz missing"
[ -f "$doc/diruderero-user-guide.md" ] || problem "the user guide is missing"
[ -f "$doc/preview.md" ] || problem "the preview guide is missing"
[ -f "$doc/copyright" ] || problem "the copyright file is missing"
[ -f "$doc/changelog.gz" ] || problem "the changelog is missing"
for ex in confined flow_only multi_period steady_river; do
  [ -f "$doc/examples/$ex/$ex.trans.dat" ] || problem "example $ex missing"
done
[ $fail = 0 ] || exit 1

# The manual pages: their sections, the command line and the exit status.
for page in "$man" "$preview_man"; do
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS FILES 'EXIT STATUS' EXAMPLE 'SEE ALSO'; do
    gzip -dc "$page" | grep -q "^\.SH $section\$" ||
      problem "manual page $(basename "$page") lacks the section $section"
  done
done
gzip -dc "$man" | grep -q 'Usage: kalvoinput prefix \[database_file\]' ||
  problem "manual page lacks the usage line"

# The installed program: version, help, and a run of an installed example.
out=$("$bin" --version) || problem "--version exit status not 0"
[ "$out" = "diruderero $version" ] || problem "--version printed '$out', not 'diruderero $version'"
"$bin" --help | grep -q '^Usage: diruderero prefix \[database_file\]$' || problem "--help lacks its usage line"
out=$("$preview" --version) || problem "diruderero-preview --version exit status not 0"
[ "$out" = "diruderero-preview $version" ] ||
  problem "diruderero-preview --version printed '$out', not 'diruderero-preview $version'"
run=$prefix/run
cp -r "$doc/examples/flow_only" "$run"
(cd "$run" && "$bin" flow_only >/dev/null 2>&1) || problem "the installed flow_only example did not run cleanly"
[ "$(tail -n 2 "$run/flow_only.log" | head -n 1)" = "DIRUDERERO done." ] ||
  problem "the installed flow_only example's log does not end with DIRUDERERO done."

# The Python module, where the build made it: imported from the installed
# tree, it loads an installed example.
if [ -n "${PYTHON_MODULE_DIR:-}" ]; then
  pkg=$prefix/$PYTHON_MODULE_DIR
  [ -f "$pkg/diruderero/__init__.py" ] || problem "the Python package is missing under $PYTHON_MODULE_DIR"
  ls "$pkg"/diruderero/_core*.so >/dev/null 2>&1 || problem "the Python extension is missing"
  [ -f "$pkg/diruderero/_core.pyi" ] || problem "the Python stubs are missing"
  out=$(cd "$run" && PYTHONPATH=$pkg "$PYTHON" -c \
        'import diruderero; m = diruderero.load("flow_only"); print(m.ok, m.kx.shape)') ||
    problem "the installed Python module does not load an example"
  [ "$out" = "True (2, 3, 8)" ] || problem "the installed Python module printed '$out'"
fi

# The check program, its manual page, and the editor files where Vim and
# VS Code look for them.
check=$prefix/bin/diruderero-check
[ -x "$check" ] || problem "bin/diruderero-check missing"
[ -f "$prefix/share/man/man1/diruderero-check.1.gz" ] || problem "diruderero-check.1.gz missing"
for f in syntax/diruderero.vim ftdetect/diruderero.vim ftplugin/diruderero.vim; do
  [ -f "$prefix/share/vim/vimfiles/$f" ] || problem "share/vim/vimfiles/$f missing"
done
for f in package.json language-configuration.json syntaxes/diruderero.tmLanguage.json; do
  [ -f "$prefix/share/diruderero/vscode/$f" ] || problem "share/diruderero/vscode/$f missing"
done
[ -f "$doc/editors.md" ] || problem "the guide to the editor files is missing"

# The model diff and its manual page: an installed example against itself
# is equal, against a changed copy different.
diff_bin=$prefix/bin/diruderero-diff
diff_man=$prefix/share/man/man1/diruderero-diff.1.gz
[ -x "$diff_bin" ] || problem "bin/diruderero-diff missing"
[ -f "$diff_man" ] || problem "share/man/man1/diruderero-diff.1.gz missing"
[ -f "$doc/diff.md" ] || problem "the diff guide is missing"
if [ -f "$diff_man" ]; then
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS FILES 'EXIT STATUS' EXAMPLE 'SEE ALSO'; do
    gzip -dc "$diff_man" | grep -q "^\.SH $section\$" ||
      problem "manual page diruderero-diff.1.gz lacks the section $section"
  done
fi
if [ -x "$diff_bin" ]; then
  out=$("$diff_bin" --version) || problem "diruderero-diff --version exit status not 0"
  [ "$out" = "diruderero-diff $version" ] || problem "diruderero-diff --version printed '$out'"
  "$diff_bin" "$run/flow_only" "$run/Kalvo.tmp" >"$prefix/diff.txt" 2>&1 ||
    problem "the installed diruderero-diff finds flow_only unequal to its own Kalvo.tmp"
  changed=$prefix/changed
  cp -r "$doc/examples/flow_only" "$changed"
  sed -i 's/^\( *-time_end *\)\([0-9.]*\)/\1\21/' "$changed/flow_only.trans.dat"
  "$diff_bin" "$run/flow_only" "$changed/flow_only" >"$prefix/diff.txt" 2>&1
  [ $? = 1 ] || { cat "$prefix/diff.txt"; problem "the installed diruderero-diff finds no change in a changed end time"; }
fi
if [ -x "$check" ]; then
  out=$("$check" --version) || problem "diruderero-check --version exit status not 0"
  [ "$out" = "diruderero-check $version" ] || problem "diruderero-check --version printed '$out'"
  (cd "$run" && "$check" flow_only >"$prefix/check.txt" 2>&1) ||
    problem "diruderero-check found errors in the installed flow_only example"
fi

[ $fail = 0 ] && echo "install: programs, manual pages, guides, editor files, copyright, changelog, examples and Python module installed and working"
exit $fail
