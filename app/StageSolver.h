#pragma once
// The stage solver: searches one-finger plans on the real simulation, headless, from a fresh
// start of one stage. A plan is a list of moves; a move presses at the screen's centre, pushes
// the stick one of 16 ways and lets go after a hold (or waits with the finger up). Every move
// starts once the character stands still and accepts input again.
//
// Snapshots are processes: the stage is loaded and brought to its first input once, then each
// search step forks from there, replays its plan and forks again for every move it tries, so a
// try costs only its own frames. Several worker processes run at once (the game keeps its live
// objects in static fields, so one process holds one world). Reached states are deduplicated by
// the character's cell and facing and the stage's piece states.
#include <cstdint>
#include <string>
#include <vector>

#include "EngineSetup.h"
#include "Options.h"
#include "engine/core/TypeRegistry.h"

namespace app {

using engine::Json;

struct SolverMove {
    int dir = 0;   // 0..15 clockwise from straight up the screen; -1: wait with the finger up
    int hold = 0;  // frames between the push and the release (for a wait: frames waited)
};

struct SolverSettings {
    int slot = 1;
    double budgetSeconds = 30.0;  // wall time for the whole search
    int threads = 4;              // worker processes
    int maxDepth = 6;             // moves per plan
    bool quiet = false;
};

// What playing a plan from the stage's first input did.
struct PlanPlay {
    bool cleared = false;
    bool died = false;
    int rewinds = 0;
    std::vector<int> moveRewinds;  // rewinds started by each move
    std::uint64_t frames = 0;      // frame of the clear (or where the play stopped)
    Json script;                   // the pointer script that reproduces the play from a fresh start
};

struct ReleaseWindow {
    int move = 0;      // index into the plan
    int earlier = 0;   // frames the release may come earlier and still clear
    int later = 0;     // ... and later
    int width() const { return earlier + later; }
};

struct SolverReport {
    bool ready = false;             // the stage reached its first input
    std::string error;
    bool bypassFound = false;
    std::vector<SolverMove> bypass;
    bool bypassExhausted = false;   // every rewind-free plan up to the depth was tried
    bool clearFound = false;
    std::vector<SolverMove> shortest;
    int shortestRewinds = 0;
    std::uint64_t shortestFrames = 0;
    std::vector<ReleaseWindow> windows;
    std::uint64_t plays = 0;        // moves simulated
    std::uint64_t states = 0;       // distinct states reached
    double seconds = 0.0;
    double playsPerSecond() const { return seconds > 0 ? double(plays) / seconds : 0.0; }
};

// Runs the whole search: rewind-free plans first (half the budget), then every plan for the
// shortest clear, then the release windows of that plan's rewinds.
SolverReport SolveStage(const SolverSettings& settings, const Options& options, const Paths& paths);

// Plays `plan` once from the stage's first input (in a child process).
PlanPlay PlayPlan(int slot, const std::vector<SolverMove>& plan, const Options& options, const Paths& paths);

// The release window of every move of `plan` that starts a rewind; at most `reach` frames each
// way are tried.
std::vector<ReleaseWindow> ReleaseWindows(int slot, const std::vector<SolverMove>& plan, int reach, int threads,
                                          const Options& options, const Paths& paths, std::uint64_t* plays = nullptr);

// Rewind-free plans only, for at most `budgetSeconds`.
SolverReport SearchBypass(const SolverSettings& settings, const Options& options, const Paths& paths);

Json PlanToJson(const std::vector<SolverMove>& plan);
bool PlanFromJson(const Json& j, std::vector<SolverMove>& plan, std::string& error);
std::string PlanText(const std::vector<SolverMove>& plan);

// `stepback --solve N`: prints the report; with `writePlan` writes the shortest plan as a pointer
// script (with the plan beside its events); with `check` proves the shipped solution instead:
// it clears, each of its rewinds has a window of at least `minWindow` frames and no rewind-free
// plan clears within the budget. Returns the exit status.
int RunSolver(const Options& options, const Paths& paths);

}  // namespace app
