#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
set -euo pipefail
packages=(g++ cmake ninja-build libgtest-dev libbenchmark-dev libpolyclipping-dev diffutils
          python3 util-linux python3-dev python3-pybind11 python3-numpy python3-pytest
          python3-matplotlib)
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
# clang and its sanitizer and libFuzzer runtime, for the fuzzing campaigns
# (scripts/fuzz.sh); the tests skip the campaign when they cannot be had.
optional=(clang libclang-rt-dev)
missing_optional=()
for p in "${optional[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing_optional+=("$p")
done
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
if [ ${#missing[@]} -gt 0 ]; then
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
if [ ${#missing_optional[@]} -gt 0 ]; then
  { [ ${#missing[@]} -gt 0 ] || $SUDO apt-get update; } &&
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends \
      "${missing_optional[@]}" ||
    echo "install-deps.sh: could not install ${missing_optional[*]}; fuzzing is not available" >&2
fi
