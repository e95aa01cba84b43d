#!/usr/bin/env bash
# Runs every libFuzzer target (the clang "fuzz" preset) in parallel for a given time, under nice,
# each seeded with the shipped files of its kind and the kept corpus. New inputs go to
# build/fuzz/corpus/<target>, crashes to build/fuzz/crashes/<target>; copy a crash into
# fuzz/regressions/<target>/ once fixed so the normal test suite replays it for good.
#
#   scripts/fuzz.sh [--seconds N] [--targets "scene stage pointer services prefs"] [--no-build]
set -euo pipefail
cd "$(dirname "$0")/.."

SECONDS_EACH=600
TARGETS="scene stage pointer services prefs"
BUILD=1
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) SECONDS_EACH="$2"; shift 2 ;;
    --targets) TARGETS="$2"; shift 2 ;;
    --no-build) BUILD=0; shift ;;
    *) echo "fuzz: unknown option $1" >&2; exit 2 ;;
  esac
done
if ! command -v clang++ >/dev/null; then
  echo "fuzz: clang++ is needed (apt-get install clang)" >&2; exit 2
fi
if [ "$BUILD" = 1 ]; then
  cmake --preset fuzz >/dev/null
  nice cmake --build --preset fuzz -j "${JOBS:-4}" $(for t in $TARGETS; do echo --target fuzz_$t; done)
fi

seeds() {
  case "$1" in
    scene) echo assets/scenes assets/prefabs ;;
    stage) mkdir -p build/fuzz/seeds/stage; cp assets/stages/stage*.json build/fuzz/seeds/stage/; echo build/fuzz/seeds/stage ;;
    pointer) echo assets/stages/solutions tests/app/data ;;
    services)
      mkdir -p build/fuzz/seeds/services
      cp assets/services.json assets/remote-settings.json fuzz/seeds/services/* build/fuzz/seeds/services/
      echo build/fuzz/seeds/services ;;
    prefs) echo fuzz/seeds/prefs ;;
  esac
}

export STEPBACK_ASSETS="$PWD/assets" SDL_AUDIODRIVER=dummy
pids=()
for t in $TARGETS; do
  corpus=build/fuzz/corpus/$t crashes=build/fuzz/crashes/$t
  mkdir -p "$corpus" "$crashes"
  extra=()
  for d in fuzz/corpus/$t fuzz/regressions/$t; do [ -d "$d" ] && extra+=("$d"); done
  # shellcheck disable=SC2046
  nice ./build/fuzz/fuzz/fuzz_$t "$corpus" $(seeds "$t") "${extra[@]}" -max_total_time="$SECONDS_EACH" \
    -timeout=30 -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$crashes/" \
    > "build/fuzz/$t.log" 2>&1 &
  pids+=($!)
done
status=0
for p in "${pids[@]}"; do wait "$p" || status=1; done
for t in $TARGETS; do
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "build/fuzz/$t.log" | grep -o '[0-9]*$' || echo "?")
  crashes=$(ls "build/fuzz/crashes/$t" | wc -l)
  cov=$(grep -o 'cov: [0-9]*' "build/fuzz/$t.log" | tail -1 || true)
  echo "fuzz $t: $runs executions, $cov, corpus $(ls build/fuzz/corpus/$t | wc -l) files, $crashes crash files"
done
exit $status
