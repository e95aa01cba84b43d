#!/usr/bin/env bash
# The web build in a real browser: builds the page (scripts/web.sh --build-only) and the desktop
# executable (for the screenshots the page is compared with), then runs web/test/web-test.mjs in
# headless Chromium: stage solutions played as touches, progress across a browser restart, the
# title and a stage against the desktop build, frame time and sizes.
#   scripts/web-test.sh [--all|--ci]   --all: every stage's solution, not only stage 1's;
#                                       --ci: a handful of stages (scripts/test.sh runs this)
set -euo pipefail
cd "$(dirname "$0")/.."
export DEBIAN_FRONTEND=noninteractive

stages=1
tile=1
case "${1:-}" in
  --all) stages="$(seq -s, 1 30)" ;;
  # The first stage, a cage, a hunter, the cannon and the finale. The promotion tile's check is
  # left out here: its on-screen comparison depends on headless Chromium's timing (see the test).
  --ci) stages="1,6,16,21,30"; tile=0 ;;
  "") ;;
  *) echo "usage: $0 [--all|--ci]" >&2; exit 2 ;;
esac

CACHE="${STEPBACK_WEB_CACHE:-/var/cache/stepback-web}"
JOBS="${STEPBACK_WEB_JOBS:-$(nproc)}"
[ "$JOBS" -gt 6 ] && JOBS=6
export STEPBACK_WEB_CACHE="$CACHE" STEPBACK_WEB_JOBS="$JOBS"

# The browser comes with the web packages (scripts/setup.sh --web, run by scripts/web.sh below);
# puppeteer-core from npm, into the cache folder: never into the repository.
bash scripts/setup.sh --web
node_dir="$CACHE/node"
if [ ! -f "$node_dir/node_modules/puppeteer-core/package.json" ]; then
  mkdir -p "$node_dir"
  (cd "$node_dir" && npm install --no-audit --no-fund --loglevel=error puppeteer-core@22.15.0)
fi

bash scripts/web.sh --build-only
cmake --build --preset release -j "$JOBS" --target stepback

STEPBACK_WEB_NODE="$node_dir" node web/test/web-test.mjs --root "$PWD" --stages "$stages" --tile "$tile" \
  --out "${STEPBACK_WEB_TEST_OUT:-build/web/test-out}"
