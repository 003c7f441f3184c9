#!/usr/bin/env bash
# The editor files under editors/ are the ones the program's keyword and
# option tables give: regenerated into a scratch folder and compared.
#
#   editors_up_to_date.sh GENERATOR EDITORS_DIR
set -uo pipefail
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$1" "$out" || exit 1
if ! diff -r "$2" "$out"; then
  echo "editors: the committed files differ from the tables; run: diruderero-editor-files editors"
  exit 1
fi
echo "editors: the committed files are up to date"
