#pragma once
// The proof search: every plan of a stated space, played at frame resolution on a tree of
// processes. A process holds one state of the stage; it forks a child for each way on (a push in
// each of the 16 directions, a release at each frame, a turn at each turning frame), so a child
// simulates only its own next frames and its parent keeps its world. Reached states are merged
// through a visited table in shared memory, by StateDigest. What the space covers does not depend
// on the machine: the search runs until the space is exhausted (or a clear is found); a time limit
// only turns an unfinished search into a failure.
#include <cstdint>
#include <string>

#include "HeadlessStage.h"
#include "Moves.h"

namespace solver {

struct ProofSpace {
    int presses = 2;          // presses per plan
    int turns = 0;            // turns per press
    int turnStep = 2;         // frames between the moments a press may turn
    int holdStep = 1;         // frames between the releases tried before the rewind arms
    int rewinds = 0;          // rewinds a plan may start
    int rewindStep = 2;       // frames between the releases tried once the rewind is armed
    int walkLimit = 240;      // frames a press is held at most, from its push
    std::vector<int> waits;   // frames the finger may stay up before a press (besides none)
    float positionCell = 0.05f;
    std::string Text() const;
};

struct ProofResult {
    bool complete = false;      // the whole space was explored (or a clear was found in it)
    std::string unfinished;     // why not
    bool found = false;         // a plan of the space clears the stage
    Plan plan;
    std::uint64_t states = 0;   // distinct states reached (after merging)
    std::uint64_t tries = 0;    // releases and waits played out
    std::uint64_t frames = 0;   // frames simulated
    double seconds = 0.0;
    bool timed = false;         // the stage moves on its own: time is part of every state
};

// Explores `space` from `stage` (at its first input) on `workers` processes. `timeLimit` seconds
// of wall time, after which the search is abandoned as unfinished (0: none).
ProofResult Prove(HeadlessStage& stage, const ProofSpace& space, int workers, double timeLimit, bool quiet);

}  // namespace solver
