// One frame of a whole stage simulated headless (the null renderer and audio), after it has
// settled into play: the enemy demo stage with every enemy moving (a patrolling golem woken into
// its chase, a hunter, a released mine, a golem run) beside the near-empty cannon stage. Reports
// the median and 99th percentile of the frame and the heap allocations of the measured frames.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "EngineSetup.h"
#include "alloc_counter.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/platform/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/scene/SceneLoader.h"
#include "engine/video/VideoPlayer.h"
#include "flow/InGameManager.h"
#include "level/GolemCPIManager.h"
#include "level/GolemManager.h"
#include "level/MineManager.h"
#include "player/PlayerManager.h"

namespace {

constexpr float kFrame = 1.f / 60.f;

void BM_StageFrame(benchmark::State& state) {
    engine::log::SetStderr(false);
    static bool registered = false;
    if (!registered) {
        app::RegisterAllTypes();
        registered = true;
    }
    engine::PrefsStore prefs;
    prefs.Open(":memory:");
    engine::World world;
    world.prefs = &prefs;
    world.synchronousLoads = true;
    app::Options options;
    options.headless = true;
    std::string error;
    const app::Paths paths = app::FindPaths();
    auto platform = app::CreatePlatform(world, options, paths, error);
    engine::SceneLoader::InstallSceneSource(world, paths.scenes);
    if (!platform || !world.LoadSceneNow("CannonDemo", &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const int slot = int(state.range(0));
    prefs.SetInt("CurStage", slot);
    prefs.SetInt("RealCurStage", slot);
    prefs.SetInt("IsItFirstTime", 1);
    for (int i = 0; i < 600 && InGameManager::CurState() != eGameState::Start; ++i) world.Tick(kFrame);
    if (InGameManager::CurState() != eGameState::Start) {
        state.SkipWithError("the stage never reached Start");
        return;
    }
    // Everything moves, and nothing ends the try: the character's body takes no contacts.
    PlayerManager* player = PlayerManager::uniqueInstance;
    if (auto* box = player->GetComponent<engine::BoxCollider>()) box->SetEnabled(false);
    std::vector<GolemManager*> golems;
    world.scene().FindObjectsOfType(golems);
    for (GolemManager* g : golems) g->FindPlayer(true);
    std::vector<MineManager*> mines;
    world.scene().FindObjectsOfType(mines, true);
    for (MineManager* m : mines) {
        m->gameObject().SetActive(true);
        m->Active();
    }
    std::vector<GolemCPIManager*> runs;
    world.scene().FindObjectsOfType(runs);
    for (GolemCPIManager* r : runs) r->OnTriggerEnter(*player->GetComponent<engine::BoxCollider>());
    // Second argument 1: the cross-promotion video is switched off, to see the stage alone.
    if (state.range(1) != 0) {
        std::vector<engine::VideoPlayer*> videos;
        world.scene().FindObjectsOfType(videos);
        for (engine::VideoPlayer* v : videos) v->SetEnabled(false);
    }
    for (int i = 0; i < 240; ++i) world.Tick(kFrame);  // alerts, start waits and first pushes are over

    std::vector<double> micros;
    micros.reserve(1 << 16);
    std::uint64_t allocs = 0, frames = 0;
    // STEPBACK_ALLOC_TRACE=1: the call stack of every allocation of a measured frame on stderr.
    const char* trace = std::getenv("STEPBACK_ALLOC_TRACE");
    const bool tracing = trace && *trace && *trace != '0';
    for (auto _ : state) {
        const std::uint64_t before = AllocCount();
        const auto t0 = std::chrono::steady_clock::now();
        SetAllocTrace(tracing);
        world.Tick(kFrame);
        SetAllocTrace(false);
        const auto t1 = std::chrono::steady_clock::now();
        allocs += AllocCount() - before;
        ++frames;
        if (micros.size() < micros.capacity()) micros.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    std::sort(micros.begin(), micros.end());
    auto at = [&micros](double q) { return micros.empty() ? 0.0 : micros[std::size_t(q * double(micros.size() - 1))]; };
    state.counters["median_us"] = at(0.5);
    state.counters["p99_us"] = at(0.99);
    state.counters["allocs_per_frame"] = frames ? double(allocs) / double(frames) : 0.0;
    state.counters["still_start"] = InGameManager::CurState() == eGameState::Start ? 1 : 0;
}
// Slot 4: the enemy demo stage; slot 3: the cannon stage (no agents, no moving bodies); each with
// the game scene's cross-promotion video playing (0) and switched off (1).
BENCHMARK(BM_StageFrame)
    ->Args({4, 0})->Args({3, 0})->Args({4, 1})->Args({3, 1})
    ->Iterations(3000)->Unit(benchmark::kMicrosecond);

}  // namespace
