#!/usr/bin/env bash
# Runs check_paraview.py with ParaView's pvbatch; exit status 77 (the test
# is skipped) where ParaView (Debian: paraview) is not installed.
#
#   run_paraview.sh PREVIEW_BINARY EXAMPLES_DIR GUIDE [MODULES_DIR]
#
# pvbatch needs ParaView's Python modules. Debian's python3-paraview holds
# them, but it conflicts with python3-vtk9, which the other preview tests
# use, and installing it would remove that. So where pvbatch cannot import
# them, the package is fetched with apt-get download and unpacked into
# MODULES_DIR (by default paraview-python beside this script's working
# directory), and pvbatch finds them there first: nothing installed is
# changed. Without a display, pvbatch runs under xvfb-run.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
modules_dir=${4:-$PWD/paraview-python}
if ! command -v pvbatch >/dev/null 2>&1; then
  echo "SKIPPED: pvbatch is not installed (Debian: paraview)"
  exit 77
fi

# pvbatch, under xvfb-run when there is no display.
pvbatch_run() {
  if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null 2>&1; then
    xvfb-run -a pvbatch "$@"
  else
    pvbatch "$@"
  fi
}

if ! pvbatch_run -c "import paraview.simple" >/dev/null 2>&1; then
  site=$modules_dir/usr/lib/python3/dist-packages
  if [ ! -f "$site/paraview/simple.py" ]; then
    # The modules of the installed ParaView's own version.
    version=$(dpkg-query -W -f='${Version}' paraview 2>/dev/null)
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' EXIT
    if ! (cd "$scratch" && apt-get download "python3-paraview${version:+=$version}" >/dev/null 2>&1); then
      echo "SKIPPED: ParaView's Python modules could not be fetched (apt-get download python3-paraview)"
      exit 77
    fi
    rm -rf "$modules_dir" && mkdir -p "$modules_dir" &&
      dpkg-deb -x "$scratch"/python3-paraview_*.deb "$modules_dir" || {
        echo "FAILED: python3-paraview could not be unpacked into $modules_dir"
        exit 1
      }
  fi
  export PYTHONPATH=$site${PYTHONPATH:+:$PYTHONPATH}
  if ! pvbatch_run -c "import paraview.simple" >/dev/null 2>&1; then
    echo "FAILED: pvbatch cannot import paraview.simple from $site"
    exit 1
  fi
fi
pvbatch_run "$here/check_paraview.py" "${@:1:3}"
