#!/usr/bin/env bash
# Soak test: random one-finger play on every stage under the sanitizer build for a given game
# time, one headless run per stage. Reports per stage: sanitizer reports, logged errors, exit
# status, resident memory early in the run and at its end (and the peak). Under the sanitizers
# freed memory is held in quarantine (256 MB by default), so a rise of up to that much is the
# sanitizer's; run with --build build/release for the game's own memory over time.
#
#   scripts/soak.sh [--seconds GAME_SECONDS] [--stages "1 2 ..."] [--jobs N] [--build DIR] [--seed S]
#   defaults: 600 s of game time per stage, every stage with a solution, 4 at a time, build/asan
# Build the sanitizer preset first: cmake --preset asan && cmake --build --preset asan --target stepback
set -euo pipefail
cd "$(dirname "$0")/.."

SECONDS_PER_STAGE=600
STAGES=""
JOBS=4
BUILD=build/asan
SEED=1
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) SECONDS_PER_STAGE="$2"; shift 2 ;;
    --stages) STAGES="$2"; shift 2 ;;
    --jobs) JOBS="$2"; shift 2 ;;
    --build) BUILD="$2"; shift 2 ;;
    --seed) SEED="$2"; shift 2 ;;
    *) echo "soak: unknown option $1" >&2; exit 2 ;;
  esac
done
BIN="$BUILD/app/stepback"
[ -x "$BIN" ] || { echo "soak: $BIN is not built" >&2; exit 2; }
if [ -z "$STAGES" ]; then
  for f in assets/stages/solutions/stage*.json; do
    n=$(basename "$f" .json); STAGES="$STAGES $((10#${n#stage}))"
  done
fi
WORK=${SOAK_WORK:-$(mktemp -d "${TMPDIR:-/tmp}/stepback-soak.XXXXXX")}
mkdir -p "$WORK"
FRAMES=$((SECONDS_PER_STAGE * 60))
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:halt_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=0}
export SDL_AUDIODRIVER=dummy

# Random one-finger play: press somewhere, drag a little in a random direction for 0.1-3 s (some
# of it long enough to arm the rewind), lift, rest 0-1.5 s; repeated for the whole run.
make_input() {
  awk -v frames="$FRAMES" -v seed="$1" 'BEGIN {
    srand(seed); f = 30; printf "{\"events\": [";
    sep = "";
    while (f < frames - 10) {
      x = 0.15 + rand() * 0.7; y = 0.35 + rand() * 0.5;
      printf "%s{\"frame\": %d, \"type\": \"down\", \"x\": %.3f, \"y\": %.3f}", sep, f, x, y; sep = ",";
      hold = 6 + int(rand() * 174); a = rand() * 6.2832; r = 0.03 + rand() * 0.12;
      for (k = 1; k <= 4; k++) {
        mx = x + cos(a) * r * k / 4; my = y + sin(a) * r * k / 4;
        if (mx < 0) mx = 0; if (mx > 1) mx = 1; if (my < 0) my = 0; if (my > 1) my = 1;
        printf ",{\"frame\": %d, \"type\": \"move\", \"x\": %.3f, \"y\": %.3f}", f + int(hold * k / 5), mx, my;
      }
      f += hold; printf ",{\"frame\": %d, \"type\": \"up\"}", f;
      f += 1 + int(rand() * 90);
    }
    printf "]}\n";
  }'
}

# soak_stage N: one run; writes $WORK/stageN.{input.json,out,mem,summary}
soak_stage() {
  local n=$1 dir="$WORK/stage$1"
  rm -rf "$dir"; mkdir -p "$dir"
  make_input $((SEED * 100 + n)) > "$dir/input.json"
  local start=$(date +%s) status=0
  "$BIN" --headless --stage "$n" --frames "$FRAMES" --seed "$((SEED + n))" --input "$dir/input.json" \
    --data-dir "$dir/data" > "$dir/out" 2>&1 &
  local pid=$! first="" last="" hwm=""
  # Memory: the first sample a few seconds in (after load), then the last one before exit.
  while kill -0 "$pid" 2>/dev/null; do
    if [ -r "/proc/$pid/status" ]; then
      local rss peak
      rss=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status" 2>/dev/null || true)
      peak=$(awk '/^VmHWM/ {print $2}' "/proc/$pid/status" 2>/dev/null || true)
      [ -n "$peak" ] && hwm=$peak
      if [ -n "$rss" ]; then
        if [ -z "$first" ] && [ $(( $(date +%s) - start )) -ge 5 ]; then first=$rss; fi
        last=$rss
      fi
    fi
    sleep 1
  done
  wait "$pid" || status=$?
  local secs=$(( $(date +%s) - start ))
  local sanitizer errors
  sanitizer=$(grep -c -E "ERROR: (Address|Leak)Sanitizer|runtime error:" "$dir/out" || true)
  errors=$(grep -c "^\[error\]" "$dir/out" || true)
  printf 'stage %2d: %d s of game time in %d s, exit %d, %s sanitizer reports, %s logged errors, RSS early %s MB, at end %s MB, peak %s MB\n' \
    "$n" "$SECONDS_PER_STAGE" "$secs" "$status" "$sanitizer" "$errors" \
    "$(( ${first:-0} / 1024 ))" "$(( ${last:-0} / 1024 ))" "$(( ${hwm:-0} / 1024 ))" > "$dir/summary"
  cat "$dir/summary"
}

running=0
for n in $STAGES; do
  soak_stage "$n" &
  running=$((running + 1))
  if [ "$running" -ge "$JOBS" ]; then wait -n || true; running=$((running - 1)); fi
done
wait || true
echo "soak: work folder $WORK"
bad=$(cat "$WORK"/stage*/summary | grep -v -c "exit 0, 0 sanitizer reports, 0 logged errors" || true)
echo "soak: $(ls "$WORK"/stage*/summary | wc -l) stages, $bad with problems"
[ "$bad" = 0 ]
