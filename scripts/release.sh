#!/usr/bin/env bash
# Checks that a release commit is ready and tags it in this repository.
#
#   scripts/release.sh [BUILD_DIR]      (default build/release)
#
# The release commit is HEAD, named after its version ("Release X.Y.Z"), so
# that a clone finds it by its name whether or not the tag travelled with
# it (git log --grep '^Release X.Y.Z$'). The script checks that the
# version agrees everywhere: the project's in CMakeLists.txt, every
# program's --version and the Python module's in BUILD_DIR (built from this
# commit), the first section of CHANGELOG.md ("## X.Y.Z - date", no
# unreleased section above it) and the first entry of the Debian changelog;
# that those files hold no change not committed; and that the tag does not
# exist. Then it tags HEAD vX.Y.Z (an annotated tag, here only: push it
# with git push origin vX.Y.Z). Exit status 1, with every disagreement
# named, when something is not ready.
set -uo pipefail
top=$(git rev-parse --show-toplevel) || exit 1
cd "$top" || exit 1
build=${1:-build/release}
fail=0
problem() { echo "release: $1" >&2; fail=1; }

version=$(sed -nE 's/^project\(diruderero VERSION ([0-9]+\.[0-9]+\.[0-9]+).*/\1/p' CMakeLists.txt)
if [ -z "$version" ]; then
  echo "release: no project version in CMakeLists.txt" >&2
  exit 1
fi

subject=$(git log -1 --format=%s HEAD)
[ "$subject" = "Release $version" ] ||
  problem "the commit to tag is named '$subject', not 'Release $version'"
for f in CMakeLists.txt CHANGELOG.md packaging/debian/changelog; do
  git diff --quiet HEAD -- "$f" || problem "$f has changes not committed"
done

first=$(grep -m1 '^## ' CHANGELOG.md)
[[ $first =~ ^"## $version - "[0-9]{4}-[0-9]{2}-[0-9]{2}$ ]] ||
  problem "the first section of CHANGELOG.md is '$first', not '## $version - YYYY-MM-DD'"
debian=$(head -n 1 packaging/debian/changelog)
[ "$debian" = "diruderero ($version) unstable; urgency=medium" ] ||
  problem "the Debian changelog begins with '$debian'"

programs=0
for p in diruderero diruderero-check diruderero-preview; do
  [ -x "$build/$p" ] || continue
  programs=$((programs + 1))
  out=$("$build/$p" --version 2>&1)
  [ "$out" = "$p $version" ] || problem "$build/$p --version printed '$out'"
done
[ $programs -gt 0 ] || problem "no program in $build (build this commit first)"
if [ -d "$build/python/diruderero" ]; then
  out=$(PYTHONPATH=$build/python /usr/bin/python3 -c \
    'import diruderero; print(diruderero.__version__)' 2>&1)
  [ "$out" = "$version" ] || problem "the Python module in $build says '$out'"
else
  problem "no Python module in $build/python"
fi

git rev-parse -q --verify "refs/tags/v$version" >/dev/null &&
  problem "the tag v$version exists already"

[ $fail = 0 ] || exit 1
git tag -a "v$version" -m "DIRUDERERO $version" HEAD || exit 1
echo "release: tagged $(git rev-parse --short HEAD) v$version; push it with: git push origin v$version"
