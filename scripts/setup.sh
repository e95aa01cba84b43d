#!/usr/bin/env bash
# Installs every Debian package stepback needs to build, test and run.
# Idempotent: when everything is present it only checks and returns.
#   --web   also the browser build's (emscripten, node, the tools that unpack and build its
#           libraries' Debian sources) and its tests' (chromium, npm)
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive

PACKAGES=(
  build-essential cmake ninja-build pkgconf git
  libsdl2-dev libsdl2-mixer-dev libepoxy-dev libstb-dev libglm-dev
  libbullet-dev librecast-dev
  libsqlite3-dev libcurl4-openssl-dev libssl-dev nlohmann-json3-dev
  libcpp-httplib-dev libgtest-dev libgmock-dev libbenchmark-dev
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev libvorbis-dev
  fonts-dejavu-core
  xvfb xauth libgl1-mesa-dri libegl-mesa0 mesa-utils
)

case "${1:-}" in
  --web)
    # dpkg-dev: apt-get source; tcl: SQLite's source makes its one-file form with tclsh. A node
    # that brings its own npm conflicts with Debian's npm, which is wanted only where none is.
    PACKAGES+=(emscripten nodejs dpkg-dev perl tcl chromium)
    command -v npm >/dev/null || PACKAGES+=(npm) ;;
  "") ;;
  *) echo "usage: $0 [--web]" >&2; exit 2 ;;
esac

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all ${#PACKAGES[@]} packages already installed"
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "setup: missing packages: ${missing[*]}" >&2
  echo "setup: run this script as root (or with sudo) to install them" >&2
  exit 1
fi

echo "setup: installing ${missing[*]}"
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
