#!/usr/bin/env bash
# Installs what is needed, builds the release preset and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset release
cmake --build --preset release
# The browser build in headless Chromium (its libraries are built once into a cache outside the
# tree). Run first, so the suite's own summary closes the output; a failure still fails the run.
web_status=0
bash scripts/web-test.sh || web_status=$?
# Rendering tests need a display; run them under a private Xvfb when there is none.
ctest --preset release
if [ "$web_status" -ne 0 ]; then
  echo "test: the browser tests failed (status $web_status)" >&2
  exit "$web_status"
fi
