#!/usr/bin/env bash
# Neovim (Debian's neovim) as the client of diruderero-lsp, headless, on a
# copy of a deck with a misspelt keyword (tests/lsp/nvim_client.lua).
#   nvim_client.sh DIRUDERERO_LSP DECK_FOLDER
# Exit 77 (skipped) without nvim, unless CI is set: then it fails.
set -euo pipefail
program=$1 folder=$2
if ! command -v nvim >/dev/null 2>&1; then
  if [ -n "${CI:-}" ]; then
    echo "nvim_client: nvim not found (apt-get install neovim)" >&2
    exit 1
  fi
  echo "nvim_client: nvim not found; skipped" >&2
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$folder"/* "$work"/
deck=$(ls "$work"/*.trans.dat | head -n 1)
sed -i 's/^MEDIA$/MEDIAA/' "$deck"
grep -q '^MEDIAA$' "$deck"
HOME=$work XDG_CONFIG_HOME=$work XDG_DATA_HOME=$work XDG_STATE_HOME=$work \
  LSP_PROGRAM=$program DECK=$deck \
  timeout 100 nvim --headless --clean -c "luafile $(dirname "$0")/nvim_client.lua"
