#pragma once
// The plan search: breadth first over coarse moves (16 directions, a few holds before and after
// the rewind arms, a wait) for the shortest plan that clears a stage, for building and re-timing
// solutions. States are merged by the coarse key; it proves nothing (the proof does, Proof.h).
#include <cstdint>

#include "WorkerPool.h"

namespace solver {

struct SearchResult {
    bool found = false;
    Plan plan;
    int rewinds = 0;
    std::uint64_t frames = 0;
    bool exhausted = false;
    std::uint64_t plays = 0, states = 0;
};

Plan CoarseMoves(bool withRewinds);

// The first layer that clears gives the shortest plan (fewest moves, then fewest frames).
SearchResult SearchPlans(HeadlessStage& stage, const Plan& moves, int maxDepth, int workers, Clock::time_point deadline,
                         bool quiet, const char* what);

// Finds holds for the moves of an older plan that clear the stage as it is now: every
// combination of stretched holds is tried; the one with most clearing neighbours wins.
bool TunePlan(HeadlessStage& stage, const Plan& seed, int workers, Plan& best, std::uint64_t& plays);

// The moment `seconds` after `from`; a span too long for the clock is no deadline.
Clock::time_point After(Clock::time_point from, double seconds);

}  // namespace solver
