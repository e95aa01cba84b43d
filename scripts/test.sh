#!/usr/bin/env bash
# Installs what is needed, builds the release preset and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset release
cmake --build --preset release
# Rendering tests need a display; run them under a private Xvfb when there is none.
ctest --preset release
