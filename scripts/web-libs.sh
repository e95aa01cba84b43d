#!/usr/bin/env bash
# Builds the libraries the web build links (SDL2, SDL2_mixer, Bullet, Recast/Detour, SQLite,
# libcrypto) for WebAssembly from Debian's source packages, once, into a cache outside the
# repository. Each library is rebuilt only when its source version or its build recipe changes.
#   STEPBACK_WEB_CACHE   where sources, build trees and the install prefix live
#                        (default /var/cache/stepback-web)
#   STEPBACK_WEB_JOBS    parallel jobs (default: the number of cores, at most 6)
# Prints the prefix on its last line.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive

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

# Emscripten's tools run on node and want Debian's node modules; its own cache is read-only,
# so a private writable copy of it lives in the cache folder too.
export NODE_PATH=/usr/share/nodejs
export EM_CACHE="$CACHE/em-cache"
if [ ! -d "$EM_CACHE" ]; then
  cp -r /usr/share/emscripten/cache "$EM_CACHE.tmp" && mv "$EM_CACHE.tmp" "$EM_CACHE"
fi
export EMCC_CFLAGS="${EMCC_CFLAGS:-}"

log() { echo "web-libs: $*" >&2; }

# Source packages come from the machine's own Debian archive: a deb-src entry is derived from its
# apt sources the first time (no archive host is named here).
ensure_deb_src() {
  if apt-get source --print-uris -qq libsdl2 2>/dev/null | grep -q "'"; then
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

build_sdl2() {
  local dir key; dir="$(fetch_source libsdl2)"; key="$(basename "$dir") r1"
  done_already sdl2 "$key" && return
  log "building SDL2 ($(basename "$dir"))"
  rm -rf "$BUILD/sdl2"
  emcmake cmake -S "$dir" -B "$BUILD/sdl2" "${EMCMAKE_ARGS[@]}" \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_TESTS=OFF -DSDL_THREADS=OFF \
    -DSDL_PTHREADS=OFF >"$BUILD/sdl2.log" 2>&1 || { tail -40 "$BUILD/sdl2.log" >&2; exit 1; }
  cmake --build "$BUILD/sdl2" -j "$JOBS" >>"$BUILD/sdl2.log" 2>&1 || { tail -40 "$BUILD/sdl2.log" >&2; exit 1; }
  cmake --install "$BUILD/sdl2" >>"$BUILD/sdl2.log" 2>&1
  mark_done sdl2 "$key"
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
}

build_bullet() {
  local dir key; dir="$(fetch_source bullet)"; key="$(basename "$dir") r1"
  done_already bullet "$key" && return
  log "building Bullet ($(basename "$dir"))"
  rm -rf "$BUILD/bullet"
  emcmake cmake -S "$dir" -B "$BUILD/bullet" "${EMCMAKE_ARGS[@]}" \
    -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_EXTRAS=OFF \
    -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF \
    -DINSTALL_LIBS=ON -DUSE_GLUT=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF -DBULLET2_MULTITHREADING=OFF \
    >"$BUILD/bullet.log" 2>&1 || { tail -40 "$BUILD/bullet.log" >&2; exit 1; }
  cmake --build "$BUILD/bullet" -j "$JOBS" >>"$BUILD/bullet.log" 2>&1 || { tail -40 "$BUILD/bullet.log" >&2; exit 1; }
  cmake --install "$BUILD/bullet" >>"$BUILD/bullet.log" 2>&1
  mark_done bullet "$key"
}

build_recast() {
  local dir key; dir="$(fetch_source recastnavigation)"; key="$(basename "$dir") r1"
  done_already recast "$key" && return
  log "building Recast/Detour ($(basename "$dir"))"
  rm -rf "$BUILD/recast"
  emcmake cmake -S "$dir" -B "$BUILD/recast" "${EMCMAKE_ARGS[@]}" \
    -DRECASTNAVIGATION_DEMO=OFF -DRECASTNAVIGATION_TESTS=OFF -DRECASTNAVIGATION_EXAMPLES=OFF \
    >"$BUILD/recast.log" 2>&1 || { tail -40 "$BUILD/recast.log" >&2; exit 1; }
  cmake --build "$BUILD/recast" -j "$JOBS" >>"$BUILD/recast.log" 2>&1 || { tail -40 "$BUILD/recast.log" >&2; exit 1; }
  cmake --install "$BUILD/recast" >>"$BUILD/recast.log" 2>&1
  mark_done recast "$key"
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
}

build_crypto() {
  local dir key; dir="$(fetch_source openssl)"; key="$(basename "$dir") r1"
  done_already crypto "$key" && return
  log "building libcrypto ($(basename "$dir"))"
  rm -rf "$BUILD/openssl" && mkdir -p "$BUILD/openssl"
  (cd "$BUILD/openssl" && emconfigure "$dir/Configure" linux-generic32 no-asm no-threads no-shared \
      no-dso no-engine no-async no-sock no-tests no-ui-console no-afalgeng \
      --prefix="$PREFIX" --openssldir="$PREFIX/ssl" \
      >"$BUILD/openssl.log" 2>&1 \
   && sed -i 's|^CROSS_COMPILE=.*|CROSS_COMPILE=|' Makefile \
   && emmake make -j "$JOBS" build_generated libcrypto.a >>"$BUILD/openssl.log" 2>&1) \
   || { tail -40 "$BUILD/openssl.log" >&2; exit 1; }
  cp "$BUILD/openssl/libcrypto.a" "$PREFIX/lib/"
  mkdir -p "$PREFIX/include/openssl"
  cp "$dir"/include/openssl/*.h "$PREFIX/include/openssl/"
  cp "$BUILD/openssl"/include/openssl/*.h "$PREFIX/include/openssl/"
  mark_done crypto "$key"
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
}

copy_headers
build_stb
build_sdl2
build_sdl2_mixer
build_bullet
build_recast
build_sqlite
build_crypto
echo "$PREFIX"
