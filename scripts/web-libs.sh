#!/usr/bin/env bash
# Builds the libraries the web build links (SDL2, SDL2_mixer, Bullet, Recast/Detour, SQLite, stb)
# for WebAssembly from Debian's source packages, once, into a cache outside the repository. Each
# library is rebuilt only when its source version or its build recipe changes, and only the parts
# the game links are built. (The game's few digests have their own small code in the web build:
# no libcrypto.)
#   STEPBACK_WEB_CACHE   where sources, build trees and the install prefix live
#                        (default /var/cache/stepback-web)
#   STEPBACK_WEB_JOBS    parallel jobs (default: the number of cores, at most 6)
# Prints the prefix on its last line, and how long each library took on stderr.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
CACHE="${STEPBACK_WEB_CACHE:-/var/cache/stepback-web}"
JOBS="${STEPBACK_WEB_JOBS:-$(nproc)}"
[ "$JOBS" -gt 6 ] && JOBS=6
PREFIX="$CACHE/prefix"
SRC="$CACHE/src"
BUILD="$CACHE/build"
mkdir -p "$PREFIX/include" "$PREFIX/lib" "$SRC" "$BUILD"
# One build of the cache at a time (a second run waits, then finds the libraries built).
exec 9>"$CACHE/.lock"
flock 9

# Emscripten's tools run on node and want Debian's node modules; its own cache is read-only, so a
# private writable one lives in the cache folder too: a tree of links to Debian's prebuilt system
# libraries (anything emscripten builds later lands beside them), with a lock file of its own.
export NODE_PATH=/usr/share/nodejs
export EM_CACHE="$CACHE/em-cache"
if [ ! -d "$EM_CACHE" ]; then
  rm -rf "$EM_CACHE.tmp"
  cp -as /usr/share/emscripten/cache "$EM_CACHE.tmp"
  rm -f "$EM_CACHE.tmp/cache.lock"
  mv "$EM_CACHE.tmp" "$EM_CACHE"
fi
export EMCC_CFLAGS="${EMCC_CFLAGS:-}"

log() { echo "web-libs: $*" >&2; }
# timed NAME COMMAND...: runs a library's build and says how long it took.
timed() {
  local name="$1" t0=$SECONDS; shift
  "$@"
  [ "${WEB_LIBS_BUILT:-}" = "$name" ] && log "$name: $((SECONDS - t0)) s"
  return 0
}

# Source packages come from the machine's own Debian archive: a deb-src entry is derived from its
# apt sources the first time (no archive host is named here).
ensure_deb_src() {
  # Read the whole answer before matching: under pipefail a grep that stops early fails the test.
  local uris
  uris="$(apt-get source --print-uris -qq libsdl2 2>/dev/null || true)"
  if [[ "$uris" == *"'"* ]]; then
    return
  fi
  local out=/etc/apt/sources.list.d/stepback-web-src.sources
  local list=/etc/apt/sources.list.d/stepback-web-src.list
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed -e 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources > "$out"
  elif [ -f /etc/apt/sources.list ]; then
    grep -E '^deb ' /etc/apt/sources.list | sed -e 's/^deb /deb-src /' > "$list"
  else
    echo "web-libs: no apt sources found to derive a deb-src entry from" >&2
    exit 1
  fi
  apt-get update -q >&2
}

# fetch_source PKG -> prints the unpacked source directory
fetch_source() {
  local pkg="$1"
  local dir
  dir="$(find "$SRC/$pkg" -mindepth 1 -maxdepth 1 -type d 2>/dev/null | head -n1 || true)"
  if [ -z "$dir" ]; then
    ensure_deb_src
    rm -rf "$SRC/$pkg.tmp" && mkdir -p "$SRC/$pkg.tmp"
    (cd "$SRC/$pkg.tmp" && apt-get source -qq "$pkg" >&2)
    find "$SRC/$pkg.tmp" -maxdepth 1 -type f -delete
    mv "$SRC/$pkg.tmp" "$SRC/$pkg"
    dir="$(find "$SRC/$pkg" -mindepth 1 -maxdepth 1 -type d | head -n1)"
  fi
  echo "$dir"
}

# done_already NAME KEY: true when NAME was built with the same KEY (source dir + recipe).
done_already() { [ -f "$PREFIX/.built-$1" ] && [ "$(cat "$PREFIX/.built-$1")" = "$2" ]; }
mark_done() { echo "$2" > "$PREFIX/.built-$1"; }

EMCMAKE_ARGS=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX"
  -DCMAKE_PREFIX_PATH="$PREFIX" -DCMAKE_FIND_ROOT_PATH="$PREFIX" -DBUILD_SHARED_LIBS=OFF)

# SDL2's configure runs some 150 compile-and-link checks through emcc, which on two cores takes
# minutes. web/sdl2-configure-cache.cmake holds their answers for the SDL2 source, emcc version and
# options on its first line; with a match they are taken from it (the configure then takes
# seconds), otherwise SDL2 configures in full and the answers it found are written to
# $BUILD/sdl2-configure-cache.cmake (copy that over the file in web/ to refresh it).
SDL2_OPTIONS=(-DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_TESTS=OFF -DSDL_THREADS=OFF
  -DSDL_PTHREADS=OFF
  # Only what the game uses: video, audio, events, timers. Haptics are the browser's vibration.
  -DSDL_RENDER=OFF -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_POWER=OFF -DSDL_SENSOR=OFF
  -DSDL_LOCALE=OFF -DSDL_MISC=OFF -DSDL_FILESYSTEM=OFF -DSDL_LOADSO=OFF)
build_sdl2() {
  local dir key; dir="$(fetch_source libsdl2)"; key="$(basename "$dir") r2"
  done_already sdl2 "$key" && return
  log "building SDL2 ($(basename "$dir"))"
  rm -rf "$BUILD/sdl2"
  local seed="$ROOT/web/sdl2-configure-cache.cmake" want ver seeded=()
  ver="$(emcc --version)"  # read whole: a pipe closed early breaks emcc (BrokenPipeError)
  want="# $(basename "$dir") | ${ver%%$'\n'*} | ${SDL2_OPTIONS[*]}"
  if [ -f "$seed" ] && [ "$(head -n1 "$seed")" = "$want" ]; then
    seeded=(-C "$seed")
  else
    log "SDL2: no configure answers for this source, emcc and options; configuring in full"
  fi
  emcmake cmake "${seeded[@]}" -S "$dir" -B "$BUILD/sdl2" "${EMCMAKE_ARGS[@]}" "${SDL2_OPTIONS[@]}" \
    >"$BUILD/sdl2.log" 2>&1 || { tail -40 "$BUILD/sdl2.log" >&2; exit 1; }
  if [ ${#seeded[@]} -eq 0 ]; then
    { echo "$want"
      echo "# The answers of SDL2's configure checks for the web build (written by scripts/web-libs.sh)."
      grep -E '^(HAVE|COMPILER|LINKER|STDC)[A-Za-z0-9_]*:INTERNAL=' "$BUILD/sdl2/CMakeCache.txt" \
        | sed -E 's/^([^:]+):INTERNAL=(.*)$/set(\1 "\2" CACHE INTERNAL "")/'
    } > "$BUILD/sdl2-configure-cache.cmake"
  fi
  cmake --build "$BUILD/sdl2" -j "$JOBS" >>"$BUILD/sdl2.log" 2>&1 || { tail -40 "$BUILD/sdl2.log" >&2; exit 1; }
  cmake --install "$BUILD/sdl2" >>"$BUILD/sdl2.log" 2>&1
  mark_done sdl2 "$key"
  WEB_LIBS_BUILT=SDL2
}

build_sdl2_mixer() {
  local dir key; dir="$(fetch_source libsdl2-mixer)"; key="$(basename "$dir") r2"
  done_already sdl2_mixer "$key" && return
  log "building SDL2_mixer ($(basename "$dir"))"
  rm -rf "$BUILD/sdl2_mixer"
  # The game hands the mixer decoded samples (its own loader reads WAV and Ogg): no codecs. The
  # mixer's bundled stb_vorbis would also clash with the engine's (the same symbols, built for
  # SDL's streams).
  emcmake cmake -S "$dir" -B "$BUILD/sdl2_mixer" "${EMCMAKE_ARGS[@]}" \
    -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_INSTALL=ON -DSDL2MIXER_DEPS_SHARED=OFF \
    -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF \
    -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF \
    -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=ON -DSDL2MIXER_WAVPACK=OFF \
    >"$BUILD/sdl2_mixer.log" 2>&1 || { tail -40 "$BUILD/sdl2_mixer.log" >&2; exit 1; }
  cmake --build "$BUILD/sdl2_mixer" -j "$JOBS" >>"$BUILD/sdl2_mixer.log" 2>&1 || { tail -40 "$BUILD/sdl2_mixer.log" >&2; exit 1; }
  cmake --install "$BUILD/sdl2_mixer" >>"$BUILD/sdl2_mixer.log" 2>&1
  mark_done sdl2_mixer "$key"
  WEB_LIBS_BUILT=SDL2_mixer
}

# Bullet: only the three libraries the game links, and their headers.
build_bullet() {
  local dir key; dir="$(fetch_source bullet)"; key="$(basename "$dir") r2"
  done_already bullet "$key" && return
  log "building Bullet ($(basename "$dir"))"
  rm -rf "$BUILD/bullet"
  emcmake cmake -S "$dir" -B "$BUILD/bullet" "${EMCMAKE_ARGS[@]}" \
    -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_EXTRAS=OFF \
    -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF -DBUILD_BULLET3=OFF \
    -DINSTALL_LIBS=OFF -DUSE_GLUT=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF -DBULLET2_MULTITHREADING=OFF \
    >"$BUILD/bullet.log" 2>&1 || { tail -40 "$BUILD/bullet.log" >&2; exit 1; }
  cmake --build "$BUILD/bullet" -j "$JOBS" --target LinearMath BulletCollision BulletDynamics \
    >>"$BUILD/bullet.log" 2>&1 || { tail -40 "$BUILD/bullet.log" >&2; exit 1; }
  local lib
  for lib in LinearMath BulletCollision BulletDynamics; do
    cp "$(find "$BUILD/bullet/src" -name "lib$lib.a" | head -n1)" "$PREFIX/lib/"
  done
  rm -rf "$PREFIX/include/bullet" && mkdir -p "$PREFIX/include/bullet"
  cp "$dir/src/btBulletCollisionCommon.h" "$dir/src/btBulletDynamicsCommon.h" "$PREFIX/include/bullet/"
  (cd "$dir/src" && find LinearMath BulletCollision BulletDynamics -name '*.h' -exec cp --parents {} "$PREFIX/include/bullet/" \;)
  mark_done bullet "$key"
  WEB_LIBS_BUILT=Bullet
}

# Recast/Detour: the navigation mesh builder, its queries and the crowd.
build_recast() {
  local dir key; dir="$(fetch_source recastnavigation)"; key="$(basename "$dir") r2"
  done_already recast "$key" && return
  log "building Recast/Detour ($(basename "$dir"))"
  rm -rf "$BUILD/recast"
  emcmake cmake -S "$dir" -B "$BUILD/recast" "${EMCMAKE_ARGS[@]}" \
    -DRECASTNAVIGATION_DEMO=OFF -DRECASTNAVIGATION_TESTS=OFF -DRECASTNAVIGATION_EXAMPLES=OFF \
    >"$BUILD/recast.log" 2>&1 || { tail -40 "$BUILD/recast.log" >&2; exit 1; }
  cmake --build "$BUILD/recast" -j "$JOBS" --target Recast Detour DetourCrowd \
    >>"$BUILD/recast.log" 2>&1 || { tail -40 "$BUILD/recast.log" >&2; exit 1; }
  local lib
  for lib in Recast Detour DetourCrowd; do
    cp "$(find "$BUILD/recast" -name "lib$lib.a" | head -n1)" "$PREFIX/lib/"
  done
  rm -rf "$PREFIX/include/recastnavigation" && mkdir -p "$PREFIX/include/recastnavigation"
  cp "$dir"/Recast/Include/*.h "$dir"/Detour/Include/*.h "$dir"/DetourCrowd/Include/*.h \
     "$PREFIX/include/recastnavigation/"
  mark_done recast "$key"
  WEB_LIBS_BUILT=Recast/Detour
}

build_sqlite() {
  local dir key; dir="$(fetch_source sqlite3)"; key="$(basename "$dir") r1"
  done_already sqlite "$key" && return
  log "building SQLite ($(basename "$dir"))"
  rm -rf "$BUILD/sqlite" && mkdir -p "$BUILD/sqlite"
  # The amalgamation is generated by host tools (lemon, mksourceid, tclsh), then compiled alone.
  (cd "$BUILD/sqlite" && "$dir/configure" --disable-tcl --disable-readline >"$BUILD/sqlite.log" 2>&1 \
     && make -j "$JOBS" sqlite3.c >>"$BUILD/sqlite.log" 2>&1) || { tail -40 "$BUILD/sqlite.log" >&2; exit 1; }
  emcc -O2 -c "$BUILD/sqlite/sqlite3.c" -o "$BUILD/sqlite/sqlite3.o" \
    -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DEFAULT_MEMSTATUS=0 \
    >>"$BUILD/sqlite.log" 2>&1 || { tail -40 "$BUILD/sqlite.log" >&2; exit 1; }
  emar rcs "$PREFIX/lib/libsqlite3.a" "$BUILD/sqlite/sqlite3.o"
  cp "$BUILD/sqlite/sqlite3.h" "$BUILD/sqlite/sqlite3ext.h" "$PREFIX/include/" 2>/dev/null \
    || cp "$BUILD/sqlite/sqlite3.h" "$PREFIX/include/"
  mark_done sqlite "$key"
  WEB_LIBS_BUILT=SQLite
}

# Header-only libraries come straight from their Debian -dev packages.
copy_headers() {
  local d
  for d in glm nlohmann stb; do
    if [ ! -d "$PREFIX/include/$d" ] || [ /usr/include/$d -nt "$PREFIX/include/$d" ]; then
      rm -rf "$PREFIX/include/$d" && cp -r "/usr/include/$d" "$PREFIX/include/$d"
    fi
  done
}

# The stb functions the engine calls, compiled once from the same headers (Debian's libstb-dev
# ships them as a shared library for the desktop).
build_stb() {
  local key; key="$(dpkg-query -W -f='${Version}' libstb-dev 2>/dev/null) r2"
  done_already stb "$key" && return
  log "building stb"
  mkdir -p "$BUILD/stb"
  cat > "$BUILD/stb/stb.c" <<'EOF_STB'
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_write.h>
#include <stb_truetype.h>
EOF_STB
  echo '#include <stb_vorbis.h>' > "$BUILD/stb/stb_vorbis.c"
  emcc -O2 -I"$PREFIX/include/stb" -c "$BUILD/stb/stb.c" -o "$BUILD/stb/stb.o"
  emcc -O2 -I"$PREFIX/include/stb" -c "$BUILD/stb/stb_vorbis.c" -o "$BUILD/stb/stb_vorbis.o"
  rm -f "$PREFIX/lib/libstb.a"
  emar rcs "$PREFIX/lib/libstb.a" "$BUILD/stb/stb.o" "$BUILD/stb/stb_vorbis.o"
  mark_done stb "$key"
  WEB_LIBS_BUILT=stb
}

copy_headers
timed stb build_stb
timed SDL2 build_sdl2
timed SDL2_mixer build_sdl2_mixer
timed Bullet build_bullet
timed Recast/Detour build_recast
timed SQLite build_sqlite
# A cache made before the web build had its own digests still holds libcrypto: nothing links it.
# Its headers go too: left in the prefix they would keep an older build's objects, compiled
# against them, from being rebuilt against the stand-ins.
rm -rf "$PREFIX/lib/libcrypto.a" "$PREFIX/.built-crypto" "$PREFIX/include/openssl"
echo "$PREFIX"
