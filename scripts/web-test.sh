#!/usr/bin/env bash
# The web build in a real browser: builds the page (scripts/web.sh --build-only) and the desktop
# executable (for the screenshots the page is compared with), then runs web/test/web-test.mjs in
# headless Chromium: stage solutions played as touches, progress across a browser restart, the
# title and a stage against the desktop build, frame time and sizes.
#   scripts/web-test.sh [--all]      --all: every stage's solution, not only stage 1's
set -euo pipefail
cd "$(dirname "$0")/.."
export DEBIAN_FRONTEND=noninteractive

stages=1
case "${1:-}" in
  --all) stages="$(seq -s, 1 30)" ;;
  "") ;;
  *) echo "usage: $0 [--all]" >&2; exit 2 ;;
esac

CACHE="${STEPBACK_WEB_CACHE:-/var/cache/stepback-web}"
JOBS="${STEPBACK_WEB_JOBS:-$(nproc)}"
[ "$JOBS" -gt 6 ] && JOBS=6
export STEPBACK_WEB_CACHE="$CACHE" STEPBACK_WEB_JOBS="$JOBS"

# The browser, and puppeteer-core (from npm, into the cache folder: never into the repository).
test_packages=(chromium)
command -v npm >/dev/null || test_packages+=(npm)
missing=()
for p in "${test_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "web-test: installing ${missing[*]}"
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
node_dir="$CACHE/node"
if [ ! -f "$node_dir/node_modules/puppeteer-core/package.json" ]; then
  mkdir -p "$node_dir"
  (cd "$node_dir" && npm install --no-audit --no-fund --loglevel=error puppeteer-core@22.15.0)
fi

bash scripts/web.sh --build-only
cmake --build --preset release -j "$JOBS" --target stepback

STEPBACK_WEB_NODE="$node_dir" node web/test/web-test.mjs --root "$PWD" --stages "$stages" \
  --out "${STEPBACK_WEB_TEST_OUT:-build/web/test-out}"
