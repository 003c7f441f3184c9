#!/usr/bin/env bash
# Runs check_paraview.py with ParaView's pvbatch; exit status 77 (the test
# is skipped) where pvbatch or ParaView's Python modules are not installed
# (Debian: paraview, python3-paraview).
#
#   run_paraview.sh PREVIEW_BINARY EXAMPLES_DIR GUIDE
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if ! command -v pvbatch >/dev/null 2>&1; then
  echo "SKIPPED: pvbatch is not installed (Debian: paraview python3-paraview)"
  exit 77
fi
if ! pvbatch -c "import paraview.simple" >/dev/null 2>&1; then
  echo "SKIPPED: pvbatch cannot import paraview.simple (Debian: python3-paraview)"
  exit 77
fi
exec pvbatch "$here/check_paraview.py" "$@"
