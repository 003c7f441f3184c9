#!/usr/bin/env bash
# scripts/release.sh in scratch repositories: it tags a release commit whose
# versions agree, and refuses, tagging nothing, each disagreement alone.
#
#   release_script.sh SOURCE_DIR
set -uo pipefail
source_dir=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail=0

# A repository of one release commit of version 1.2.3 with a stand-in build
# (programs and a module that print their version), then one edit made by
# `edit`; release.sh's exit status and the tags it leaves.
try() {
  local name=$1 expected=$2 edit=$3
  local repo=$scratch/$name
  mkdir -p "$repo/scripts" "$repo/packaging/debian" "$repo/build/python/diruderero"
  cp "$source_dir/scripts/release.sh" "$repo/scripts/"
  printf 'cmake_minimum_required(VERSION 3.20)\nproject(diruderero VERSION 1.2.3 LANGUAGES CXX)\n' \
    >"$repo/CMakeLists.txt"
  printf '# Changelog\n\n## 1.2.3 - 2027-01-04\n\n- Things.\n\n## 1.2.2 - 2027-01-01\n' \
    >"$repo/CHANGELOG.md"
  printf 'diruderero (1.2.3) unstable; urgency=medium\n\n  * Things.\n' \
    >"$repo/packaging/debian/changelog"
  for p in diruderero diruderero-check diruderero-preview; do
    printf '#!/bin/sh\necho "%s 1.2.3"\n' "$p" >"$repo/build/$p"
    chmod +x "$repo/build/$p"
  done
  echo '__version__ = "1.2.3"' >"$repo/build/python/diruderero/__init__.py"
  printf 'build/\n' >"$repo/.gitignore"
  (cd "$repo" && git init -q && git add -A && git -c user.name=t -c user.email=t@t \
    commit -q -m "Release 1.2.3") || { echo "release_script: git failed"; exit 1; }
  (cd "$repo" && eval "$edit") || { echo "release_script: $name: the edit failed"; exit 1; }
  local before
  before=$(cd "$repo" && git tag -l)
  (cd "$repo" && bash scripts/release.sh build >"$scratch/$name.out" 2>&1)
  local status=$?
  local tags
  tags=$(cd "$repo" && git tag -l)
  if [ "$expected" = tagged ]; then
    if [ $status -ne 0 ] || [ "$tags" != v1.2.3 ] ||
       [ "$(cd "$repo" && git rev-parse 'v1.2.3^{commit}')" != "$(cd "$repo" && git rev-parse HEAD)" ]; then
      echo "release_script: $name: status $status, tags '$tags', expected v1.2.3 on HEAD"
      cat "$scratch/$name.out"
      fail=1
    fi
  else
    if [ $status -ne 1 ] || [ "$tags" != "$before" ] ||
       ! grep -q -- "$expected" "$scratch/$name.out"; then
      echo "release_script: $name: status $status, tags '$tags', expected a refusal naming '$expected'"
      cat "$scratch/$name.out"
      fail=1
    fi
  fi
}

commit() { git -c user.name=t -c user.email=t@t commit -q -am "$1"; }
try agree tagged ':'
try cmake_differs "the first section of CHANGELOG.md" \
  "sed -i 's/VERSION 1.2.3/VERSION 1.2.4/' CMakeLists.txt && commit 'Release 1.2.4'"
try changelog_unreleased "is '## Unreleased'" \
  "sed -i 's/^# Changelog$/# Changelog\n\n## Unreleased/' CHANGELOG.md && commit 'Release 1.2.3'"
try debian_differs "the Debian changelog begins with 'diruderero (1.2.2)" \
  "sed -i 's/(1.2.3)/(1.2.2)/' packaging/debian/changelog && commit 'Release 1.2.3'"
try program_differs "build/diruderero-check --version printed 'diruderero-check 1.2.2'" \
  "sed -i 's/1.2.3/1.2.2/' build/diruderero-check"
try module_differs "the Python module in build says '1.2.2'" \
  "sed -i 's/1.2.3/1.2.2/' build/python/diruderero/__init__.py"
try commit_name "named 'Fix things', not 'Release 1.2.3'" \
  "echo >>CHANGELOG.md && commit 'Fix things'"
try not_committed "CHANGELOG.md has changes not committed" "echo >>CHANGELOG.md"
try tag_exists "the tag v1.2.3 exists already" "git tag v1.2.3"
[ $fail = 0 ] && echo "release_script: every case as expected"
exit $fail
