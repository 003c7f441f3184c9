#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
set -euo pipefail
packages=(g++ cmake ninja-build libgtest-dev libbenchmark-dev libpolyclipping-dev diffutils
          python3 util-linux strace python3-dev python3-pybind11 python3-numpy
          python3-pytest python3-matplotlib python3-gdal python3-shapely python3-pyproj gdal-bin
          zlib1g-dev nlohmann-json3-dev libjs-three)
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
# clang and its sanitizer and libFuzzer runtime, for the fuzzing campaigns
# (scripts/fuzz.sh); lintian, for the test of the Debian package; VTK's
# Python module and a virtual display, for reading the preview's files back
# with VTK and drawing them; Vim, for the test of the check program's
# output in Vim's quickfix list; Chromium, for the model report's tests in
# a real browser; every locale, for the runs in a host whose locale has a
# decimal comma; Neovim, whose built-in client tests the language server;
# ParaView, for the test of the preview guide's steps
# (without its recommended python3-paraview, which conflicts with
# python3-vtk9: the test unpacks that package into the build directory
# instead). The tests skip what needs a package that cannot be had.
optional=(clang libclang-rt-dev lintian python3-vtk9 xvfb xauth vim chromium locales-all
          paraview neovim)
missing_optional=()
for p in "${optional[@]}"; do
  # ParaView's Python package holds VTK's module and conflicts with python3-vtk9.
  [ "$p" = python3-vtk9 ] && dpkg -s python3-paraview >/dev/null 2>&1 && continue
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
    echo "install-deps.sh: could not install ${missing_optional[*]}; the tests that need them are skipped" >&2
fi
# playwright-core from the npm registry (tests/report/package-lock.json),
# which drives that Chromium; it never downloads a browser of its own.
# Node.js and npm from Debian where no other Node.js is installed.
if ! command -v npm >/dev/null 2>&1; then
  { $SUDO apt-get update &&
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends nodejs npm; } ||
    echo "install-deps.sh: could not install Node.js; the browser tests are skipped" >&2
fi
# vscode-languageclient and esbuild from the npm registry
# (editors/vscode/package-lock.json), for the VS Code extension's client.
vscode_extension="$(dirname "$0")/../editors/vscode"
if command -v npm >/dev/null 2>&1 && [ ! -f "$vscode_extension/node_modules/.package-lock.json" ]; then
  (cd "$vscode_extension" && npm ci --no-audit --no-fund) ||
    echo "install-deps.sh: could not install the VS Code client's packages; its test fails in CI" >&2
fi
report_tests="$(dirname "$0")/../tests/report"
if command -v npm >/dev/null 2>&1 && [ ! -f "$report_tests/node_modules/playwright-core/package.json" ]; then
  (cd "$report_tests" && npm ci --no-audit --no-fund) ||
    echo "install-deps.sh: could not install playwright-core; the browser tests are skipped" >&2
fi
