#!/usr/bin/env bash
# Builds the program (release build) and runs it on the bundled example deck.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDIRUDERERO_TESTS=OFF
cmake --build "$root/build/release"
out="$root/build/example-run"
rm -rf "$out" && mkdir -p "$out"
cp "$root"/examples/confined/* "$out"/
cd "$out"
"$root/build/release/diruderero" confined
echo "Wrote $out/Kalvo.tmp and $out/confined.log"
