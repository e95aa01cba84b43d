// Frame time of the real game scene at 540 x 960 on the machine's GL (llvmpipe in CI): the game
// scene as the executable loads it, on its heaviest stage (slot 16, the most objects), with the
// camera's height fog, the interface and the character walking and rewinding in a loop (trail,
// alter ego, particles). One iteration = one World::Tick plus glFinish, so the GPU's share is
// counted; the window is never presented, so nothing waits for v-sync.
//
// BM_GameSceneFrame reports median_ms, p95_ms, draw_calls and fullscreen_passes. Its argument
// picks the renderer's features, so both sides are measured in one run on the same machine
// state: 1 is the game as it ships (the height fog drawn by the world's shaders, one
// edge-smoothing pass), 0 the same frame without the edge smoothing.
// BM_GameScenePasses waits for the GPU after each render pass and reports each pass's median
// milliseconds (collect_ms: building the draw lists; opaque, outline, sky, transparent, effects,
// overlay), which shows where the time goes; its total is a little above a plain frame's.
// Needs a display (scripts/with-display.sh). STEPBACK_GAME_SHOT=<file.png> saves the last frame.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "EngineSetup.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/core/World.h"
#include "engine/platform/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/PointerScript.h"
#include "engine/scene/SceneLoader.h"

namespace {

constexpr int kHeaviestSlot = 16;

// The slot's tutorial card (monsters) shows once per launch and holds the start: its OK is
// tapped as the stage's solution taps it. Then walk north for two seconds and let go (the
// rewind), over and over.
engine::Json WalkLoop() {
    engine::Json events = engine::Json::array();
    events.push_back({{"frame", 250u}, {"type", "down"}, {"x", 0.5}, {"y", 0.745}});
    events.push_back({{"frame", 252u}, {"type", "up"}});
    for (int start = 300; start < 60000; start += 240) {
        events.push_back({{"frame", unsigned(start)}, {"type", "down"}, {"x", 0.5}, {"y", 0.55}});
        events.push_back({{"frame", unsigned(start + 2)}, {"type", "move"}, {"x", 0.5}, {"y", 0.4}});
        events.push_back({{"frame", unsigned(start + 120)}, {"type", "up"}});
    }
    return {{"events", events}};
}

struct GameBench {
    engine::PrefsStore prefs;
    std::unique_ptr<engine::World> world;
    std::unique_ptr<app::Platform> platform;
    engine::PointerScript script;
    std::string error;

    bool Setup() {
        if (!prefs.Open(":memory:")) {
            error = "no preference store";
            return false;
        }
        prefs.SetInt("CurStage", kHeaviestSlot);
        prefs.SetInt("RealCurStage", kHeaviestSlot);
        prefs.SetInt("IsItFirstTime", 1);
        app::Paths paths = app::FindPaths();
        app::RegisterAllTypes();
        world = std::make_unique<engine::World>();
        world->random.Seed(12345);
        world->prefs = &prefs;
        engine::SceneLoader::InstallSceneSource(*world, paths.scenes);
        app::Options options;
        platform = app::CreatePlatform(*world, options, paths, error);
        if (!platform) return false;
        std::vector<std::string> errors;
        if (!script.LoadJson(WalkLoop(), "bench walk", errors)) {
            error = errors.empty() ? "bad walk script" : errors.front();
            return false;
        }
        if (!world->LoadSceneNow(app::kGameScene, &error)) return false;
        // Past the intro, the card and the first walk: shaders built, trail and particles going.
        for (int i = 0; i < 460; ++i) Frame();
        return true;
    }
    // The shipped frame (1), or the same frame without its edge-smoothing pass (0).
    void UseFeatures(bool on) {
        if (engine::Camera* cam = engine::Camera::main()) cam->edgeSmoothing = on;
    }
    void Frame() {
        script.Apply(world->time.frameCount, world->input);
        platform->BeginFrame(*world);
        world->Tick(1.f / 60.f);
        glFinish();
    }

};

GameBench* Bench(benchmark::State& state) {
    static GameBench bench;
    static bool ready = bench.Setup();
    if (!ready) {
        state.SkipWithError(("game bench not set up: " + bench.error).c_str());
        return nullptr;
    }
    return &bench;
}

double Percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0.0;
    auto k = std::ptrdiff_t(q * double(v.size() - 1) + 0.5);
    std::nth_element(v.begin(), v.begin() + k, v.end());
    return v[std::size_t(k)];
}

void BM_GameSceneFrame(benchmark::State& state) {
    GameBench* bench = Bench(state);
    if (!bench) return;
    engine::RenderSystem& rs = engine::RenderSystem::Of(*bench->world);
    rs.SetPassTiming(false);
    bench->UseFeatures(state.range(0) != 0);
    for (int i = 0; i < 10; ++i) bench->Frame();  // batches built, caches warm
    std::vector<double> ms;
    int drawCalls = 0, passes = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        bench->Frame();
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(s);
        ms.push_back(s * 1000.0);
        drawCalls = std::max(drawCalls, rs.lastDrawCalls());
        passes = std::max(passes, rs.lastFullScreenPasses());
    }
    state.counters["median_ms"] = Percentile(ms, 0.5);
    state.counters["p95_ms"] = Percentile(ms, 0.95);
    state.counters["draw_calls"] = drawCalls;
    state.counters["fullscreen_passes"] = passes;
    if (const char* shot = std::getenv("STEPBACK_GAME_SHOT"); shot && *shot)
        if (!rs.SaveScreenshot(shot)) engine::log::Error(std::string("screenshot failed: ") + shot);
}
// Alternating, so a change in the machine's load hits both sides alike.
BENCHMARK(BM_GameSceneFrame)->Arg(0)->Arg(1)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_GameScenePasses(benchmark::State& state) {
    GameBench* bench = Bench(state);
    if (!bench) return;
    engine::RenderSystem& rs = engine::RenderSystem::Of(*bench->world);
    rs.SetPassTiming(true);
    bench->UseFeatures(state.range(0) != 0);
    for (int i = 0; i < 10; ++i) bench->Frame();
    using Pass = engine::RenderSystem::Pass;
    std::vector<double> perPass[int(Pass::Count)];
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        bench->Frame();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        for (int p = 0; p < int(Pass::Count); ++p) perPass[p].push_back(rs.lastPassStats().ms[p]);
    }
    rs.SetPassTiming(false);
    for (int p = 0; p < int(Pass::Count); ++p)
        state.counters[std::string(engine::RenderSystem::PassName(Pass(p))) + "_ms"] = Percentile(perPass[p], 0.5);
}
BENCHMARK(BM_GameScenePasses)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
