#!/usr/bin/env bash
# Builds the Debian package of a build with cpack and checks it: the
# version agrees everywhere (the programs' --version, the package, the
# Debian changelog, CHANGELOG.md), every program has its compressed manual
# page, the copyright file is machine-readable, the compressed files carry
# no name or time stamp, lintian prints nothing (no error, no warning), and,
# as root, the package installs, its module imports, and a purge leaves
# nothing of it (the byte-compiled files included).
# Exit status 77 (skipped) where dpkg-deb or lintian is not installed.
#
#   check_package.sh CPACK BUILD_DIR SOURCE_DIR VERSION
set -uo pipefail
cpack=$1
build=$2
source=$3
version=$4
for tool in dpkg-deb lintian; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIPPED: $tool is not installed (Debian: apt-get install dpkg lintian)"
    exit 77
  fi
done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail=0
problem() { echo "package: $1"; fail=1; }

if ! "$cpack" --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.txt" 2>&1; then
  cat "$scratch/cpack.txt"
  echo "package: cpack failed"
  exit 1
fi
debs=("$scratch"/out/diruderero_"$version"_*.deb)
if [ ! -f "${debs[0]}" ]; then
  ls "$scratch/out"
  echo "package: no diruderero_${version}_*.deb"
  exit 1
fi
deb=${debs[0]}

# The control fields.
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || problem "package version $(dpkg-deb -f "$deb" Version)"
[ "$(dpkg-deb -f "$deb" Maintainer)" = "DIRUDERERO developers <developers@diruderero.org>" ] ||
  problem "maintainer $(dpkg-deb -f "$deb" Maintainer)"

# The files.
root=$scratch/root
dpkg-deb -x "$deb" "$root"
doc=$root/usr/share/doc/diruderero
programs=()
for bin in "$root"/usr/bin/*; do programs+=("$(basename "$bin")"); done
[ ${#programs[@]} -ge 2 ] || problem "programs in usr/bin: ${programs[*]}"
for p in "${programs[@]}"; do
  [ -f "$root/usr/share/man/man1/$p.1.gz" ] || problem "no manual page usr/share/man/man1/$p.1.gz"
  out=$("$root/usr/bin/$p" --version) || problem "$p --version exit status not 0"
  [ "$out" = "$p $version" ] || problem "$p --version printed '$out'"
done
[ -f "$doc/copyright" ] || problem "no usr/share/doc/diruderero/copyright"
head -n 1 "$doc/copyright" |
  grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  problem "the copyright file is not in the machine-readable format"
grep -q '^License: BSD-3-Clause$' "$doc/copyright" || problem "the copyright file names no BSD-3-Clause"
[ -f "$doc/changelog.gz" ] || problem "no usr/share/doc/diruderero/changelog.gz"
first=$(gzip -dc "$doc/changelog.gz" | head -n 1)
[ "$first" = "diruderero ($version) unstable; urgency=medium" ] ||
  problem "the Debian changelog begins with '$first'"
grep -q "^## $version " "$source/CHANGELOG.md" || problem "CHANGELOG.md has no section $version"
# gzip -9n: no file name, no time stamp (flags and mtime 0), best compression.
for gz in "$doc/changelog.gz" "$root"/usr/share/man/man1/*.gz; do
  header=$(od -An -tx1 -N9 "$gz" | tr -d ' \n')
  [ "$header" = 1f8b08000000000002 ] ||
    problem "$(basename "$gz") is not compressed with gzip -9n (header $header)"
done
# The Python module, when the build made it (the build says so in
# PYTHON_MODULE_BUILT): in the distribution's place, and importable from there.
if [ -n "${PYTHON_MODULE_BUILT:-}" ]; then
  pkg=$root/usr/lib/python3/dist-packages
  [ -f "$pkg/diruderero/__init__.py" ] || problem "no Python package in usr/lib/python3/dist-packages"
  out=$(PYTHONPATH=$pkg /usr/bin/python3 -c 'import diruderero; print(diruderero.__version__)') ||
    problem "the packaged Python module does not import"
  [ "$out" = "$version" ] || problem "the packaged Python module's version is '$out'"
fi
# Modes: directories 755, programs 755, everything else 644.
while read -r mode path; do
  case $mode in
    d*) [ "$mode" = drwxr-xr-x ] || problem "directory $path has mode $mode" ;;
    *) case $path in
         ./usr/bin/*) [ "$mode" = -rwxr-xr-x ] || problem "$path has mode $mode" ;;
         *) [ "$mode" = -rw-r--r-- ] || problem "$path has mode $mode" ;;
       esac ;;
  esac
done < <(dpkg-deb -c "$deb" | awk '{print $1, $6}')

# lintian: nothing to say (its note about running as root aside).
lintian "$deb" >"$scratch/lintian.txt" 2>&1
status=$?
grep -v '^running with root privileges is not recommended!$' "$scratch/lintian.txt" >"$scratch/tags.txt"
if [ $status -ne 0 ] || [ -s "$scratch/tags.txt" ]; then
  cat "$scratch/tags.txt"
  problem "lintian exit status $status"
fi

# Installed, imported as root (which byte-compiles the module beside it),
# purged: nothing of the package may remain, and dpkg has nothing to warn
# of. Only as root, and only where the package is not installed already
# (the test never replaces an installation it did not make).
if [ "$(id -u)" -ne 0 ]; then
  echo "package: not root, the install and purge are not tried"
elif dpkg-query -W -f='${Status}' diruderero 2>/dev/null | grep -q 'installed'; then
  echo "package: diruderero is installed on this machine, the install and purge are not tried"
else
  if ! dpkg -i "$deb" >"$scratch/install.txt" 2>&1; then
    cat "$scratch/install.txt"
    problem "dpkg -i failed"
    dpkg --purge diruderero >/dev/null 2>&1
  else
    for p in "${programs[@]}"; do
      [ "$(/usr/bin/$p --version)" = "$p $version" ] || problem "the installed $p --version"
    done
    if [ -n "${PYTHON_MODULE_BUILT:-}" ]; then
      out=$(cd / && env -u PYTHONPATH -u PYTHONDONTWRITEBYTECODE /usr/bin/python3 -c \
        'import diruderero, diruderero._deck, diruderero._model; print(diruderero.__file__)')
      [ "$out" = /usr/lib/python3/dist-packages/diruderero/__init__.py ] ||
        problem "the installed module imports from '$out'"
      ls /usr/lib/python3/dist-packages/diruderero/__pycache__/*.pyc >/dev/null 2>&1 ||
        problem "importing as root wrote no byte-compiled file (nothing to remove)"
    fi
    dpkg -L diruderero >"$scratch/files.txt"
    dpkg --purge diruderero >"$scratch/purge.txt" 2>&1 || problem "dpkg --purge failed"
    if grep -i 'warning' "$scratch/purge.txt"; then problem "dpkg warned while purging"; fi
    dpkg-query -W diruderero >/dev/null 2>&1 && problem "dpkg still knows the package after the purge"
    # Every file and every directory of the package's own (those no other
    # package shares) is gone.
    while read -r path; do
      case $path in
        /usr/bin/*|/usr/share/doc/diruderero*|/usr/share/diruderero*|/usr/lib/python3/dist-packages/diruderero*)
          [ -e "$path" ] && problem "left after the purge: $path" ;;
      esac
    done <"$scratch/files.txt"
    [ -e /usr/lib/python3/dist-packages/diruderero ] &&
      problem "left after the purge: $(find /usr/lib/python3/dist-packages/diruderero | head -n 5)"
  fi
fi

[ $fail = 0 ] && echo "package: $(basename "$deb") built, its contents right and lintian-clean"
exit $fail
