#!/usr/bin/env bash
# The editor files under editors/ are the ones the program's keyword and
# option tables give: regenerated into a scratch folder and compared. The
# VS Code client's own files (written by hand, or made by npm and its
# build) sit beside them and are not made from the tables; any other file
# there is a generated file that is no longer made.
#
#   editors_up_to_date.sh GENERATOR EDITORS_DIR
set -uo pipefail
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$1" "$out" || exit 1
hand_written=(vscode/src vscode/build.mjs vscode/package-lock.json vscode/.gitignore
              vscode/node_modules vscode/dist)
excluded=()
for f in "${hand_written[@]}"; do excluded+=(-x "$(basename "$f")"); done
if ! diff -r "${excluded[@]}" "$2" "$out"; then
  echo "editors: the committed files differ from the tables; run: diruderero-editor-files editors"
  exit 1
fi
echo "editors: the committed files are up to date"
