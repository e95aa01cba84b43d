#!/usr/bin/env bash
# The game in the browser, in one command: installs what the web build needs, builds its
# libraries from Debian's source packages once (kept in /var/cache/stepback-web), builds the game
# for WebAssembly into build/web/web/ and serves it on a loopback port, printing the URL.
#   scripts/web.sh [--port N] [--build-only]
#   STEPBACK_WEB_CACHE    the library cache (default /var/cache/stepback-web)
#   STEPBACK_WEB_JOBS     parallel jobs (default: the number of cores, at most 6)
set -euo pipefail
cd "$(dirname "$0")/.."
export DEBIAN_FRONTEND=noninteractive

port=8437
serve=1
while [ $# -gt 0 ]; do
  case "$1" in
    --port) port="$2"; shift 2 ;;
    --build-only) serve=0; shift ;;
    *) echo "usage: $0 [--port N] [--build-only]" >&2; exit 2 ;;
  esac
done

CACHE="${STEPBACK_WEB_CACHE:-/var/cache/stepback-web}"
JOBS="${STEPBACK_WEB_JOBS:-$(nproc)}"
[ "$JOBS" -gt 6 ] && JOBS=6
export STEPBACK_WEB_CACHE="$CACHE" STEPBACK_WEB_JOBS="$JOBS"

# The desktop build's packages (its asset generators write the sounds, pictures and clips the
# page packs), and the web toolchain's.
bash scripts/setup.sh --web

prefix="$(bash scripts/web-libs.sh | tail -n1)"

# The sounds, pictures and WebM clips come from the desktop build's generators.
if [ ! -f build/release/build.ninja ]; then cmake --preset release >/dev/null; fi
cmake --build --preset release -j "$JOBS" --target sounds sounds_ogg textures videos_webm

export EM_CACHE="$CACHE/em-cache" NODE_PATH=/usr/share/nodejs
cmake --preset web -DSTEPBACK_WEB_PREFIX="$prefix" >/dev/null
cmake --build --preset web -j "$JOBS"

out=build/web/web
echo "web: built $out ($(du -sh "$out" | cut -f1); gzipped: wasm $(gzip -6c "$out/stepback.wasm" | wc -c) bytes," \
     "data $(gzip -6c "$out/stepback.data" | wc -c) bytes, script $(gzip -6c "$out/stepback.js" | wc -c) bytes)"
[ "$serve" = 1 ] || exit 0
echo "web: serving $out (Ctrl-C stops)"
exec node web/serve.mjs "$out" "$port"
