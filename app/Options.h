#pragma once
// Command-line options of the stepback executable.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
    bool headless = false;
    std::string scene;          // empty: the start scene
    std::string dataDir;        // empty: the platform's per-user data directory
    std::uint32_t seed = 12345;
    double dt = 1.0 / 60.0;     // fixed frame time of headless runs (and of windowed ones with fixedDt)
    bool fixedDt = false;       // a windowed run steps by dt, not by the real time of its frames
    std::int64_t frames = -1;   // -1: until the player quits
    std::string inputFile;
    std::string dumpFile;
    std::string screenshotFile;
    int stage = 0;              // 0: from the saved progress
    bool validate = false;
    bool playSolutions = false;  // replay the shipped stage solutions headless
    bool playThrough = false;    // one game from a fresh data directory through every stage
    bool fullscreen = false;
    // --window-size WxH: the window's size (0: the default 540 x 960); headless, the screen
    // size the run plays at.
    int windowWidth = 0, windowHeight = 0;
    // The stage solver (--solve N).
    int solve = 0;
    double solveBudget = 30.0;   // seconds of wall time (for --check: the time limit of the proof, 900 unless given)
    int solveThreads = 4;        // worker processes
    int solveDepth = 6;          // moves per plan
    bool solveCheck = false;     // prove the shipped solution instead of searching for one
    std::string solvePlanOut;    // write the shortest plan as a pointer script
    std::string solveTune;       // stretch the holds of this script's moves until they clear
    int minWindow = 18;          // frames a rewind's release may move, the moves after it unchanged
    int minReaimedWindow = 24;   // ... with the next walk re-aimed by one direction
    // The proof's space (--check): presses per plan, turns per press, frames between the releases
    // tried before the rewind arms, waits tried before a press.
    int provePresses = 2;
    int proveTurns = 0;
    int proveHoldStep = 12;
    std::vector<int> proveWaits;
    bool expectBypass = false;       // --check passes only while the proof still finds a clear
    bool expectShortWindow = false;  // --check passes only while a release window is still short
    bool timings = false;        // print where start-up time and memory went, at exit
    std::string servicesFile;   // services settings on top of the shipped and the player's own
    bool events = false;        // print every app event as it is sent
    bool noAds = false;         // advertising off whatever the settings say
    bool help = false;
    bool version = false;
};

// True when the frames are stepped by options.dt: always headless, and in a window with
// --fixed-dt or --input (a replay must show the same moment at frame N on any machine).
bool StepsByFixedDt(const Options& options);

// Parses argv; on a bad argument returns nothing and sets `error` to one line naming it.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error);
const char* UsageText();

}  // namespace app
