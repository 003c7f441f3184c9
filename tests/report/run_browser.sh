#!/usr/bin/env bash
# Runs browser_test.mjs with Node.js (arguments as for it). Without Node.js
# the test is skipped (77), or fails when CI or DIRUDERERO_REQUIRE_BROWSER
# is set, as browser_test.mjs does without Chromium or playwright-core.
node=$(command -v node || command -v nodejs) || {
  echo "run_browser: no Node.js (apt-get install nodejs)" >&2
  if [ -n "${CI:-}${DIRUDERERO_REQUIRE_BROWSER:-}" ]; then exit 1; fi
  exit 77
}
exec "$node" "$(dirname "$0")/browser_test.mjs" "$@"
