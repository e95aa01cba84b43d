#pragma once
// Tries of plans on forked copies of one loaded stage. A fork is a snapshot: the copy plays its
// moves and reports, the stage it was forked from stays as it was.
#include <chrono>
#include <cstdint>
#include <vector>

#include "HeadlessStage.h"

namespace solver {

using Clock = std::chrono::steady_clock;

struct Outcome {
    std::uint32_t job = 0, child = 0;
    std::int32_t result = kBroken, rewinds = 0;
    std::uint64_t key = 0, frames = 0;
};

// A prefix of moves and the suffixes to try after it.
struct Job {
    Plan prefix;
    std::vector<Plan> suffixes;
};

// Runs every suffix of every job from the state its prefix reaches, on `workers` processes forked
// from `stage` (which stays untouched). Suffixes not started by `deadline` are skipped. Outcomes
// come back sorted by job and suffix; `key` is the coarse state key of an idle end.
std::vector<Outcome> RunBatch(HeadlessStage& stage, const std::vector<Job>& jobs, int workers,
                              Clock::time_point deadline);

// What playing a plan from the stage's first input did.
struct PlanPlay {
    bool cleared = false;
    bool died = false;
    bool ran = false;              // the play ran and reported
    int rewinds = 0;
    std::vector<int> moveRewinds;  // rewinds started by each move
    std::uint64_t frames = 0;      // frame of the clear (or where the play stopped)
    Json events = Json::array();   // the pointer events that reproduce the play from a fresh start
};

// Plays `plan` once in a child of `stage`; a clear is seen through to the next stage, as a replay
// of its events would.
PlanPlay PlayInChild(HeadlessStage& stage, const Plan& plan);

// The coarse key of the state in play: the character's cell (2 units) and facing, and every
// piece of the stage (active, layer, where it stands, whether its switch is used). It guides the
// plan search, which looks for short plans; the proof merges by StateDigest instead.
std::uint64_t CoarseKey();

void WriteAll(int fd, const void* data, std::size_t size);

}  // namespace solver
