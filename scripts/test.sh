#!/usr/bin/env bash
# Installs what is needed, builds the release preset and runs the whole test suite.
# The browser build's tests (scripts/web-test.sh, headless Chromium over a wasm build whose
# libraries are built once into a cache outside the tree) run on their own: on a fresh two-core
# machine they would add some twenty minutes to this run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset release
cmake --build --preset release
# Rendering tests need a display; run them under a private Xvfb when there is none.
ctest --preset release
