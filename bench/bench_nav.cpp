// Nav-mesh build of a stage-sized floor (40 x 40 with 30 box obstacles), and 20 agents
// walking it for one frame.
#include <benchmark/benchmark.h>

#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/nav/NavSystem.h"
#include "engine/physics/BoxCollider.h"

namespace {

using namespace engine;

// Both benchmarks start from the same deterministic stage, so their numbers can be compared
// between runs. The floor and blocks are made children of the object that carries the surface. One
// benchmark then times repeated builds at several cell sizes; the other builds once, untimed, and
// times NavSystem steps while agents cross the floor. The returned surface belongs to an object in
// the world's scene, so the world has to outlive its use.
NavMeshSurface& MakeStage(World& world) {
    GameObject& stage = world.scene().CreateObject("Stage");
    auto* surface = stage.AddComponent<NavMeshSurface>();
    GameObject& floor = world.scene().CreateObject("Floor", &stage.transform());
    floor.transform().SetPosition({0, -0.5f, 0});
    floor.AddComponent<BoxCollider>()->size = {40, 1, 40};
    // A fixed layout of 30 blocks: walls, pillars and low steps.
    for (int i = 0; i < 30; ++i) {
        GameObject& o = world.scene().CreateObject("Block", &stage.transform());
        // Block 4 gets x = 8 * 3.6 - 16 = 12.8 and z = 2 * 3.6 - 16 = -8.8. Every fifth block is
        // 0.3 high instead of 3.
        float x = float((i * 7) % 10) * 3.6f - 16.f, z = float((i * 3) % 10) * 3.6f - 16.f;
        Vec3 size(1.f + float(i % 3), i % 5 == 0 ? 0.3f : 3.f, 1.f + float((i / 3) % 3));
        // The floor's top is at y = 0, so lifting a block by half its height rests its base there.
        o.transform().SetPosition({x, size.y * 0.5f, z});
        o.transform().SetEulerAngles({0, float((i % 4) * 30), 0});
        o.AddComponent<BoxCollider>()->size = size;
    }
    return *surface;
}

void BM_NavMeshBuildStage(benchmark::State& state) {
    World world;
    NavMeshSurface& surface = MakeStage(world);
    // The argument is in hundredths, as benchmark arguments are integers: 30 gives 0.3.
    surface.cellSize = float(state.range(0)) / 100.f;
    for (auto _ : state) {
        if (!surface.BuildNavMesh()) state.SkipWithError("build failed");
    }
    state.counters["polys"] = surface.polygonCount();
    state.counters["cell"] = surface.effectiveCellSize();
}
// 0: the surface's own choice of cell size; then 0.3 and 0.2 m.
BENCHMARK(BM_NavMeshBuildStage)->Arg(0)->Arg(30)->Arg(20)->Unit(benchmark::kMillisecond);

void BM_Nav20AgentsOneFrame(benchmark::State& state) {
    World world;
    NavMeshSurface& surface = MakeStage(world);
    surface.BuildNavMesh();
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < 20; ++i) {
        GameObject& o = world.scene().CreateObject("Agent");
        o.transform().SetPosition({-18.f + float(i) * 1.8f, 0, -18.f});
        agents.push_back(o.AddComponent<NavMeshAgent>());
    }
    NavSystem& nav = NavSystem::Of(world);
    nav.Step(1.f / 60.f);
    auto retarget = [&](std::size_t i, int round) {
        float side = (round % 2) ? -18.f : 18.f;
        // Targets mirror the starting x, so paths cross: agent 0 goes from -18 to 18, agent 19
        // from 16.2 to -16.2.
        agents[i]->SetDestination({18.f - float(i) * 1.8f, 0, side});
    };
    for (std::size_t i = 0; i < agents.size(); ++i) retarget(i, 0);
    int round = 0;
    for (auto _ : state) {
        nav.Step(1.f / 60.f);
        // Giving new destinations to agents without a path keeps them busy, and is left out of the
        // measured time.
        state.PauseTiming();
        for (std::size_t i = 0; i < agents.size(); ++i)
            if (!agents[i]->hasPath()) retarget(i, ++round);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Nav20AgentsOneFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
