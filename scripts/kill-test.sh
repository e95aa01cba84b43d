#!/usr/bin/env bash
# Kill test of the saved progress: headless runs clear a stage by its shipped solution (started on
# the stage with --stage, as the solutions are recorded) and are killed, either at each disk write
# of the store in turn or at a random moment or disk write. After every kill the store must pass
# SQLite's integrity check and hold one of the two states a clear of stage N moves between:
# stage N itself (slot and number N), or the stage after it (N+1 for both; after the last stage
# the number 31 on a random slot of 11..16). It must be no older than the last commit the run
# reported done (its "prefs-trace" lines). A run that is not killed must have committed its clear,
# and fewer than a tenth of all runs leaving a clear on disk fails the test: kills that only ever
# land before the clear would prove nothing about it.
#
#   scripts/kill-test.sh [--random N] [--every-write] [--write-stage S] [--seed S] [--build DIR]
#     --random N       N runs killed at random, stage 1, 2, ..., 30, 1, ... in turn; each is killed
#                      at a random moment or at a random disk write, half and half (default 1000)
#     --every-write    also kill a clear of stage S at its 1st, 2nd, ... disk write until it completes
#     --write-stage S  the stage of --every-write (default 30: its clear is the switch to the
#                      endless phase)
#   CI runs: scripts/kill-test.sh --random 30 --every-write
set -euo pipefail
cd "$(dirname "$0")/.."

RANDOM_KILLS=1000
EVERY_WRITE=0
WRITE_STAGE=30
SEED=1
BUILD=build/release
while [ $# -gt 0 ]; do
  case "$1" in
    --random) RANDOM_KILLS="$2"; shift 2 ;;
    --every-write) EVERY_WRITE=1; shift ;;
    --write-stage) WRITE_STAGE="$2"; shift 2 ;;
    --seed) SEED="$2"; shift 2 ;;
    --build) BUILD="$2"; shift 2 ;;
    *) echo "kill-test: unknown option $1" >&2; exit 2 ;;
  esac
done
BIN="$BUILD/app/stepback"
CHECK="$BUILD/tools/prefscheck/prefscheck"
for f in "$BIN" "$CHECK"; do [ -x "$f" ] || { echo "kill-test: $f is not built" >&2; exit 2; }; done
LAST_STAGE=$(ls assets/stages/solutions/stage[0-9][0-9].json | wc -l)
# After the last stage the game goes on over these slots, drawn at random.
ENDLESS_LO=11 ENDLESS_HI=16

WORK=$(mktemp -d "${TMPDIR:-/tmp}/stepback-kill.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
RANDOM=$SEED
failures=0
kills=0
runs=0
clears=0

solution() { printf 'assets/stages/solutions/stage%02d.json' "$1"; }
last_frame() { grep -o '"frame": *[0-9]*' "$(solution "$1")" | tail -1 | grep -o '[0-9]*$'; }
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

# A store holding stage $1 as a returning player, made by a run that is not killed: what the disk
# holds when a kill lands before the run's own first commit.
seed_store() {
  local dir="$WORK/seed$1"
  if [ ! -f "$dir/prefs.db" ]; then
    mkdir -p "$dir"
    "$BIN" --headless --stage "$1" --frames 1 --data-dir "$dir" >/dev/null 2>&1
  fi
  echo "$dir"
}
# Makes the seed stores of the stages given, a few at a time.
seed_stores() {
  local n=0 s
  for s in "$@"; do
    seed_store "$s" >/dev/null &
    n=$((n + 1)); if [ "$n" -ge 4 ]; then wait -n; n=$((n - 1)); fi
  done
  wait
}

# judge STAGE DATA_DIR TRACE_FILE STATUS WHAT: checks the store a run left (STATUS 137: killed).
judge() {
  local stage=$1 data=$2 trace=$3 status=$4 what=$5 out cur real last tcur treal
  runs=$((runs + 1))
  if ! out=$("$CHECK" "$data/prefs.db"); then fail "$what: $out"; return; fi
  cur=$(sed -n 's/.* CurStage=\([-0-9]*\).*/\1/p' <<<"$out")
  real=$(sed -n 's/.* RealCurStage=\([-0-9]*\).*/\1/p' <<<"$out")
  # The last progress the run reported as committed (the seed's, if none).
  last=$(grep 'RealCurStage=' "$trace" 2>/dev/null | tail -1 || true)
  treal=$(grep -o 'RealCurStage=[0-9]*' <<<"$last" | cut -d= -f2 || true)
  tcur=$(grep -o ' CurStage=[0-9]*' <<<"$last" | cut -d= -f2 || true)
  treal=${treal:-$stage}
  if [ "$real" = "$stage" ]; then
    [ "$cur" = "$stage" ] || { fail "$what: CurStage $cur and RealCurStage $real disagree"; return; }
  elif [ "$real" = $((stage + 1)) ]; then
    if [ "$stage" -lt "$LAST_STAGE" ]; then
      [ "$cur" = "$real" ] || { fail "$what: CurStage $cur and RealCurStage $real disagree"; return; }
    elif [ "$cur" -lt $ENDLESS_LO ] || [ "$cur" -gt $ENDLESS_HI ]; then
      fail "$what: after the last stage CurStage is $cur, not a slot of $ENDLESS_LO..$ENDLESS_HI"; return
    fi
    clears=$((clears + 1))
  else
    fail "$what: progress CurStage=$cur RealCurStage=$real is neither stage $stage nor the one after"; return
  fi
  if [ "$real" -lt "$treal" ]; then
    fail "$what: progress $real is behind the last commit ($treal)"
  elif [ "$real" = "$treal" ] && [ -n "$tcur" ] && [ "$cur" != "$tcur" ]; then
    fail "$what: CurStage $cur is not the $tcur last committed with RealCurStage $real"
  elif [ "$status" != 137 ] && [ "$real" != $((stage + 1)) ]; then
    fail "$what: the run ended (status $status) without its clear of stage $stage on disk"
  elif [ "$status" != 137 ] && [ "$status" != 0 ]; then
    fail "$what: the run ended with status $status"
  fi
}

# Copies the seed store of STAGE into a fresh data directory NAME; prints its path.
fresh_data() {
  local data="$WORK/$2"
  rm -rf "$data" "$data.trace"; cp -r "$(seed_store "$1")" "$data"
  echo "$data"
}

# clear STAGE DATA [KILL_AT_WRITE]: a clear of STAGE on DATA, in the foreground; prints the exit status.
clear_stage() {
  local stage=$1 data=$2 killat=${3:-0} status=0
  STEPBACK_PREFS_TRACE=1 STEPBACK_KILL_AT_DISK_WRITE=$killat "$BIN" --headless --stage "$stage" \
    --frames $(( $(last_frame "$stage") + 300 )) --input "$(solution "$stage")" --data-dir "$data" \
    >/dev/null 2>"$data.trace" || status=$?
  echo "$status"
}

seeds=()
[ "$EVERY_WRITE" = 1 ] && seeds+=("$WRITE_STAGE")
[ "$RANDOM_KILLS" -gt 0 ] && seeds+=(5 $(seq 1 $(( RANDOM_KILLS < LAST_STAGE ? RANDOM_KILLS : LAST_STAGE ))))
seed_stores "${seeds[@]}"

if [ "$EVERY_WRITE" = 1 ]; then
  stage=$WRITE_STAGE
  for ((k = 1; ; k++)); do
    data=$(fresh_data "$stage" "write$k")
    status=$(clear_stage "$stage" "$data" "$k")
    judge "$stage" "$data" "$data.trace" "$status" "kill at disk write $k (stage $stage)"
    if [ "$status" != 137 ]; then
      echo "kill-test: stage $stage cleared after $((k - 1)) kills, one at each of its disk writes"
      break
    fi
    kills=$((kills + 1))
    rm -rf "$data" "$data.trace"
  done
fi

if [ "$RANDOM_KILLS" -gt 0 ]; then
  # How long a clear takes here, and how many disk writes it makes, so kills land anywhere in it.
  data=$(fresh_data 5 timing)
  start=$(date +%s%N); status=$(clear_stage 5 "$data"); span_us=$(( ($(date +%s%N) - start) / 1000 ))
  [ "$status" = 0 ] || { echo "kill-test: the timing run ended with status $status" >&2; exit 1; }
  writes=$(grep -o 'disk write [0-9]*' "$data.trace" | tail -1 | grep -o '[0-9]*$')
  for ((i = 1; i <= RANDOM_KILLS; i++)); do
    stage=$(( (i - 1) % LAST_STAGE + 1 ))
    data=$(fresh_data "$stage" "rand$i")
    if [ $((RANDOM % 2)) = 0 ]; then
      # At a disk write from the end of start-up's first writes to a few past the clear's last.
      killat=$(( 10 + RANDOM % (writes - 5) ))
      status=$(clear_stage "$stage" "$data" "$killat")
      what="random kill $i (stage $stage, at disk write $killat)"
    else
      delay_us=$(( (RANDOM * 32768 + RANDOM) % (span_us + 1) ))
      STEPBACK_PREFS_TRACE=1 "$BIN" --headless --stage "$stage" --frames $(( $(last_frame "$stage") + 300 )) \
        --input "$(solution "$stage")" --data-dir "$data" >/dev/null 2>"$data.trace" &
      pid=$!
      sleep "$(printf '%d.%06d' $((delay_us / 1000000)) $((delay_us % 1000000)))"
      kill -KILL "$pid" 2>/dev/null || true
      status=0; wait "$pid" 2>/dev/null || status=$?
      what="random kill $i (stage $stage, after ${delay_us} us)"
    fi
    [ "$status" = 137 ] && kills=$((kills + 1))
    judge "$stage" "$data" "$data.trace" "$status" "$what"
    rm -rf "$data" "$data.trace"
  done
fi

echo "kill-test: $runs runs, $kills kills, $clears runs left a clear on disk, $failures failures"
if [ "$runs" -gt 0 ] && [ $((clears * 10)) -lt "$runs" ]; then
  fail "only $clears of $runs runs left a clear on disk: the kills never reach the clear"
fi
[ "$failures" = 0 ]
