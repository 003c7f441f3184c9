#!/usr/bin/env bash
# The VS Code extension's language client: its npm packages
# (editors/vscode/package-lock.json, installed there by npm ci when
# missing), bundled by build.mjs into a scratch folder, and the bundle run
# by tests/lsp/vscode_client.cjs against diruderero-lsp.
#   vscode_client.sh DIRUDERERO_LSP EXTENSION_DIR
# Exit 77 (skipped) without npm, unless CI is set: then it fails, as does
# any failed install or build.
set -euo pipefail
program=$1 extension=$2
if ! command -v npm >/dev/null 2>&1 || ! command -v node >/dev/null 2>&1; then
  if [ -n "${CI:-}" ]; then
    echo "vscode_client: npm not found (apt-get install nodejs npm)" >&2
    exit 1
  fi
  echo "vscode_client: npm not found; skipped" >&2
  exit 77
fi
if [ ! -f "$extension/node_modules/.package-lock.json" ] ||
   [ "$extension/package-lock.json" -nt "$extension/node_modules/.package-lock.json" ]; then
  (cd "$extension" && npm ci --no-audit --no-fund)
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$extension" && node build.mjs "--outfile=$work/extension.js")
cat >"$work/server" <<WRAP
#!/usr/bin/env bash
tee "$work/read.log" | "$program" "\$@"
WRAP
chmod +x "$work/server"
node "$(dirname "$0")/vscode_client.cjs" "$work/extension.js" "$work/server" "$work/read.log"
