#!/usr/bin/env bash
# Runs CMD where it can open an OpenGL window.
#   with a display (DISPLAY or WAYLAND_DISPLAY set): runs CMD as it is;
#   without one: SDL's offscreen video driver (an EGL context, no X server) when Mesa's EGL is
#   installed, else a private Xvfb on a free display number, stopped when CMD ends.
# STEPBACK_DISPLAY=offscreen or STEPBACK_DISPLAY=xvfb picks the second way explicitly;
# STEPBACK_SCREEN=WxH sets the private Xvfb's screen size (default 1024x1024).
set -euo pipefail

if [ $# -eq 0 ]; then
  echo "usage: $0 CMD [ARGS...]" >&2
  exit 2
fi

# Mesa's GL drivers keep a few allocations for the life of the process and are unloaded without
# symbols, so a sanitizer build cannot tell them from our own: leak checking stays off for
# programs that open a GL context (every other check of the sanitizers stays on).
export ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"

mode="${STEPBACK_DISPLAY:-auto}"
if [ "$mode" = auto ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then
  exec "$@"
fi

if [ "$mode" = auto ]; then
  # Read the whole list first: under pipefail, `ldconfig -p | grep -q` fails now and then when
  # grep stops reading before ldconfig has written its last lines (SIGPIPE), which picked Xvfb
  # for an odd run on a busy machine.
  libs="$(ldconfig -p 2>/dev/null || true)"
  case "$libs" in *libEGL_mesa.so*) mode=offscreen ;; *) mode=xvfb ;; esac
fi

if [ "$mode" = offscreen ]; then
  export SDL_VIDEODRIVER=offscreen
  exec "$@"
fi

if ! command -v Xvfb >/dev/null 2>&1; then
  echo "with-display: no display, no EGL and no Xvfb; install xvfb (scripts/setup.sh)" >&2
  exit 1
fi
# Xvfb chooses a free display itself and writes its number to the given descriptor, so runs
# in parallel never fight over one.
numfile="$(mktemp)"
screen="${STEPBACK_SCREEN:-1024x1024}"
if ! [[ "$screen" =~ ^[0-9]+x[0-9]+$ ]]; then
  echo "with-display: STEPBACK_SCREEN must be WIDTHxHEIGHT, got \"$screen\"" >&2
  exit 2
fi
Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp 3>"$numfile" 2>/dev/null &
xvfb_pid=$!
cleanup() { kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; rm -f "$numfile"; }
trap cleanup EXIT
for _ in $(seq 1 100); do
  [ -s "$numfile" ] && break
  if ! kill -0 "$xvfb_pid" 2>/dev/null; then echo "with-display: Xvfb did not start" >&2; exit 1; fi
  sleep 0.05
done
if [ ! -s "$numfile" ]; then echo "with-display: Xvfb gave no display number" >&2; exit 1; fi
export DISPLAY=":$(tr -d '[:space:]' <"$numfile")"
unset SDL_VIDEODRIVER
set +e
"$@"
status=$?
set -e
exit "$status"
