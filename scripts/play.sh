#!/usr/bin/env bash
# Installs what is needed, builds the release preset and starts the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset release
cmake --build --preset release
exec ./build/release/app/stepback "$@"
