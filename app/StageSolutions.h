#pragma once
// Replays the shipped solution of a stage headless, from a fresh start of that stage, and tells
// whether it clears it. Used by `stepback --play-solutions`, by the play command on a machine
// without a display, and by the proof-of-play tests.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "EngineSetup.h"

namespace engine { class PrefsStore; }

namespace app {

struct StageRun {
    int slot = 0;
    bool cleared = false;      // state Clear reached and the next stage entered
    std::uint64_t frames = 0;  // frames until the next stage was entered (or until giving up)
    int rewinds = 0;
    int interstitials = 0;     // placeholder interstitials closed during the replay
    std::string error;         // why it could not run at all
    std::string dump;          // with `ReplayHooks::wantDump`: the state dump of the last frame played
};

// Optional extras of a replay, for tests.
struct ReplayHooks {
    std::function<void()> beforeLoad;  // called first, before anything is loaded
    bool wantDump = false;
};

// The game scene loaded synchronously into `world`, headless, on `prefs`: the platform it runs
// on, or null with `error` set.
std::unique_ptr<Platform> LoadHeadlessGameScene(engine::World& world, engine::PrefsStore& prefs, const Options& options,
                                                const Paths& paths, std::string& error);
std::string SolutionPath(const Paths& paths, int slot);
StageRun PlayStageSolution(int slot, const Options& options, const Paths& paths, const ReplayHooks& hooks = {});
// Stage objects of the game scene (0 when it does not load).
int GameSceneStageCount(const Options& options, const Paths& paths);
// Every stage slot of the game scene and every slot from 1 that has a solution file (or only options.stage when set); one line each.
int PlaySolutions(const Options& options, const Paths& paths);

}  // namespace app
