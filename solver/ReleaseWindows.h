#pragma once
// The release window of a rewind: over how many frames its release may move, earlier or later,
// and the rest of the plan still clears. Measured twice: with the moves after it unchanged, and
// with the next walk re-aimed by one of the 16 directions either way if need be (a player who
// lands a little elsewhere steers the next walk).
#include <cstdint>
#include <vector>

#include "WorkerPool.h"

namespace solver {

struct Window {
    int earlier = 0;  // frames the release may come earlier and still clear
    int later = 0;    // ... and later
    int width() const { return earlier + later; }
};

struct ReleaseWindow {
    int move = 0;      // index into the plan
    Window unchanged;  // the moves after it as they are
    Window reaimed;    // the next walk re-aimed by up to one direction
};

// The windows of every move of `plan` that starts a rewind in `play` (its play from `stage`), each
// measured up to `reach` frames either way.
std::vector<ReleaseWindow> WindowsOf(HeadlessStage& stage, const Plan& plan, const PlanPlay& play, int reach,
                                     int workers, std::uint64_t* plays = nullptr);

}  // namespace solver
