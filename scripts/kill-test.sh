#!/usr/bin/env bash
# Kill test of the saved progress: a headless run clears a stage (its shipped solution) and is
# killed, either at random moments or at each disk write of the store in turn. After every kill the
# store must pass SQLite's integrity check, hold "CurStage" equal to "RealCurStage" (stages 1..15
# are played, where both grow together) and be no older than the last commit the run reported
# done (its "prefs-trace" lines), nor newer than the stage after the one played.
#
#   scripts/kill-test.sh [--random N] [--every-write] [--seed S] [--build DIR]
#     --random N     N kills at random moments of runs on random stages (default 1000)
#     --every-write  also kill a clear of stage 5 at its 1st, 2nd, ... disk write until it completes
#   CI runs: scripts/kill-test.sh --random 50 --every-write
set -euo pipefail
cd "$(dirname "$0")/.."

RANDOM_KILLS=1000
EVERY_WRITE=0
SEED=1
BUILD=build/release
while [ $# -gt 0 ]; do
  case "$1" in
    --random) RANDOM_KILLS="$2"; shift 2 ;;
    --every-write) EVERY_WRITE=1; shift ;;
    --seed) SEED="$2"; shift 2 ;;
    --build) BUILD="$2"; shift 2 ;;
    *) echo "kill-test: unknown option $1" >&2; exit 2 ;;
  esac
done
BIN="$BUILD/app/stepback"
CHECK="$BUILD/tools/prefscheck/prefscheck"
for f in "$BIN" "$CHECK"; do [ -x "$f" ] || { echo "kill-test: $f is not built" >&2; exit 2; }; done

WORK=$(mktemp -d "${TMPDIR:-/tmp}/stepback-kill.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
RANDOM=$SEED
failures=0
kills=0

solution() { printf 'assets/stages/solutions/stage%02d.json' "$1"; }
last_frame() { grep -o '"frame": *[0-9]*' "$(solution "$1")" | tail -1 | grep -o '[0-9]*$'; }

# A store holding stage $1 as a returning player, made by a run that is not killed.
seed_store() {
  local dir="$WORK/seed$1"
  if [ ! -d "$dir" ]; then
    mkdir -p "$dir"
    "$BIN" --headless --stage "$1" --frames 1 --data-dir "$dir" >/dev/null 2>&1
  fi
  echo "$dir"
}

# judge STAGE DATA_DIR TRACE_FILE WHAT: checks the store a killed run left.
judge() {
  local stage=$1 data=$2 trace=$3 what=$4 out cur real min
  if ! out=$("$CHECK" "$data/prefs.db"); then
    echo "FAIL $what: $out"; failures=$((failures + 1)); return
  fi
  cur=$(sed -n 's/.* CurStage=\([-0-9]*\).*/\1/p' <<<"$out")
  real=$(sed -n 's/.* RealCurStage=\([-0-9]*\).*/\1/p' <<<"$out")
  # The last progress the run reported as committed (the seed's, if none).
  min=$(grep -o 'RealCurStage=[0-9]*' "$trace" 2>/dev/null | tail -1 | cut -d= -f2 || true)
  min=${min:-$stage}
  if [ "$cur" != "$real" ]; then
    echo "FAIL $what: CurStage $cur and RealCurStage $real disagree"; failures=$((failures + 1))
  elif [ "$real" -lt "$min" ]; then
    echo "FAIL $what: progress $real is behind the last commit ($min)"; failures=$((failures + 1))
  elif [ "$real" -gt $((stage + 1)) ]; then
    echo "FAIL $what: progress $real is beyond the stage after $stage"; failures=$((failures + 1))
  fi
}

# run STAGE NAME [KILL_AT_WRITE]: a clear of STAGE in a copy of its seed store; prints the exit status.
run_clear() {
  local stage=$1 name=$2 killat=${3:-0} data="$WORK/$2"
  rm -rf "$data"; cp -r "$(seed_store "$stage")" "$data"
  local frames=$(( $(last_frame "$stage") + 300 )) status=0
  STEPBACK_PREFS_TRACE=1 STEPBACK_KILL_AT_DISK_WRITE=$killat "$BIN" --headless --frames "$frames" \
    --input "$(solution "$stage")" --data-dir "$data" >/dev/null 2>"$data.trace" || status=$?
  echo "$status"
}

if [ "$EVERY_WRITE" = 1 ]; then
  stage=5
  for ((k = 1; ; k++)); do
    status=$(run_clear $stage "write$k" "$k")
    judge $stage "$WORK/write$k" "$WORK/write$k.trace" "kill at disk write $k"
    if [ "$status" != 137 ]; then
      [ "$status" = 0 ] || { echo "FAIL disk write $k: run ended with status $status"; failures=$((failures + 1)); }
      echo "kill-test: stage $stage cleared after $((k - 1)) kills, one at each of its disk writes"
      break
    fi
    kills=$((kills + 1))
    rm -rf "$WORK/write$k" "$WORK/write$k.trace"
  done
fi

if [ "$RANDOM_KILLS" -gt 0 ]; then
  # How long a clear takes here, so the kills land anywhere in it.
  start=$(date +%s%N); run_clear 5 timing >/dev/null; span_us=$(( ($(date +%s%N) - start) / 1000 ))
  for ((i = 1; i <= RANDOM_KILLS; i++)); do
    stage=$((RANDOM % 15 + 1))
    delay_us=$(( (RANDOM * 32768 + RANDOM) % (span_us + 1) ))
    data="$WORK/rand$i"
    rm -rf "$data"; cp -r "$(seed_store "$stage")" "$data"
    frames=$(( $(last_frame "$stage") + 300 ))
    STEPBACK_PREFS_TRACE=1 "$BIN" --headless --frames "$frames" --input "$(solution "$stage")" \
      --data-dir "$data" >/dev/null 2>"$data.trace" &
    pid=$!
    sleep "$(printf '%d.%06d' $((delay_us / 1000000)) $((delay_us % 1000000)))"
    kill -KILL "$pid" 2>/dev/null && kills=$((kills + 1)) || true
    wait "$pid" 2>/dev/null || true
    judge "$stage" "$data" "$data.trace" "random kill $i (stage $stage, after ${delay_us} us)"
    rm -rf "$data" "$data.trace"
  done
fi

echo "kill-test: $kills kills, $failures failures"
[ "$failures" = 0 ]
