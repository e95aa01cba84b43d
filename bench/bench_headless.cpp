// Process time of one headless frame of the real game scene on every stage, as `stepback
// --headless --stage N` plays it: the scene loaded straight on slot N (title, banner, the
// cross-promotion tile and all), ticked past the intro, then 1,200 frames measured
// with the character standing at the start and the stage's own pieces and enemies going.
// Process time (all threads of the process) rather than wall time, so work moved onto a worker
// thread still counts and a busy machine matters less.
//
// BM_HeadlessStageFrame/N reports mean_us, median_us, p99_us (process time of one frame), allocs_per_frame,
// interface_changes_per_frame (how often the interface tree had to be found afresh) and in_play
// (1 when the stage was in play at the end, 0 when a tutorial card holds it).
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <vector>

#include "EngineSetup.h"
#include "alloc_counter.h"
#include "engine/core/Component.h"
#include "engine/core/World.h"
#include "engine/platform/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/scene/SceneLoader.h"
#include "flow/InGameManager.h"

namespace {

constexpr float kFrame = 1.f / 60.f;
constexpr int kLastSlot = 30;

double ProcessMicros() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e6 + double(ts.tv_nsec) / 1e3;
}

void BM_HeadlessStageFrame(benchmark::State& state) {
    engine::log::SetStderr(false);
    static bool registered = false;
    if (!registered) {
        app::RegisterAllTypes();
        registered = true;
    }
    const int slot = int(state.range(0));
    engine::PrefsStore prefs;
    prefs.Open(":memory:");
    prefs.SetInt("CurStage", slot);
    prefs.SetInt("RealCurStage", slot);
    prefs.SetInt("IsItFirstTime", 1);
    engine::World world;
    world.random.Seed(1);
    world.prefs = &prefs;
    world.synchronousLoads = true;
    app::Options options;
    options.headless = true;
    std::string error;
    const app::Paths paths = app::FindPaths();
    auto platform = app::CreatePlatform(world, options, paths, error);
    engine::SceneLoader::InstallSceneSource(world, paths.scenes);
    if (!platform || !world.LoadSceneNow(app::kGameScene, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    // Past the half-second wait and the camera intro; a stage that opens a tutorial card stays
    // Ready behind it, which is what a player sees there too.
    for (int i = 0; i < 360; ++i) world.Tick(kFrame);

    std::vector<double> micros;
    micros.reserve(1 << 14);
    std::uint64_t allocs = 0, frames = 0;
    const std::uint64_t revision = engine::InterfaceRevision();
    for (auto _ : state) {
        const std::uint64_t before = AllocCount();
        const double t0 = ProcessMicros();
        world.Tick(kFrame);
        const double t1 = ProcessMicros();
        allocs += AllocCount() - before;
        ++frames;
        if (micros.size() < micros.capacity()) micros.push_back(t1 - t0);
    }
    std::sort(micros.begin(), micros.end());
    auto at = [&micros](double q) { return micros.empty() ? 0.0 : micros[std::size_t(q * double(micros.size() - 1))]; };
    double sum = 0.0;
    for (double m : micros) sum += m;
    state.counters["mean_us"] = micros.empty() ? 0.0 : sum / double(micros.size());
    state.counters["median_us"] = at(0.5);
    state.counters["p99_us"] = at(0.99);
    state.counters["allocs_per_frame"] = frames ? double(allocs) / double(frames) : 0.0;
    state.counters["interface_changes_per_frame"] = frames ? double(engine::InterfaceRevision() - revision) / double(frames) : 0.0;
    state.counters["in_play"] = InGameManager::CurState() == eGameState::Start ? 1 : 0;
}
BENCHMARK(BM_HeadlessStageFrame)->DenseRange(1, kLastSlot)->Iterations(1200)->Unit(benchmark::kMicrosecond);

}  // namespace
