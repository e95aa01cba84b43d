#!/usr/bin/env bash
# Installs what is needed, builds the release preset and runs the whole test suite, then the
# browser build's tests (scripts/web-test.sh --ci: headless Chromium over the WebAssembly build).
# The web build's libraries are built from Debian's source packages into a cache outside the
# tree (STEPBACK_WEB_CACHE, see scripts/web-libs.sh); when the cache is cold that build runs
# beside the native one, at a lower priority. STEPBACK_WEB_TESTS=0 leaves the browser tests out.
set -euo pipefail
cd "$(dirname "$0")/.."
web="${STEPBACK_WEB_TESTS:-1}"
phase_start=$SECONDS
phase() { echo "test: $1 took $((SECONDS - phase_start)) s"; phase_start=$SECONDS; }
if [ "$web" = 1 ]; then
  bash scripts/setup.sh --web
  mkdir -p build
  nice -n 10 bash scripts/web-libs.sh >build/web-libs.out 2>build/web-libs.log &
  libs=$!
  trap 'kill "$libs" 2>/dev/null || true' EXIT
else
  bash scripts/setup.sh
fi
phase "set-up"
cmake --preset release
cmake --build --preset release
phase "the native build"
# Rendering tests need a display; run them under a private Xvfb when there is none.
ctest --preset release
phase "the native suite"
if [ "$web" = 1 ]; then
  if ! wait "$libs"; then
    echo "test: the web build's libraries did not build:" >&2
    tail -n 40 build/web-libs.log >&2
    exit 1
  fi
  trap - EXIT
  grep -v '^dpkg-source\|^W: ' build/web-libs.log >&2 || true
  phase "waiting for the web libraries"
  set +e
  bash scripts/web-test.sh --ci 2>&1 | tee build/web-test.out
  rc=${PIPESTATUS[0]}
  set -e
  phase "the web build and its browser tests"
  # The browser tests' own count closes the run.
  tail -n 1 build/web-test.out
  exit "$rc"
fi
