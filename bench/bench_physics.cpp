// One physics step of a busy stage: 200 bodies (boxes and spheres), a quarter of them kinematic
// and moved by their transforms every step, the rest dynamic and piling up on the floor.
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace {

using namespace engine;

void BM_PhysicsStep200Bodies(benchmark::State& state) {
    World world;
    GameObject& floor = world.scene().CreateObject("Floor");
    floor.transform().SetPosition({0, -0.5f, 0});
    floor.AddComponent<BoxCollider>()->size = {40, 1, 40};
    std::vector<Transform*> movers;
    for (int i = 0; i < 200; ++i) {
        GameObject& o = world.scene().CreateObject("Body");
        float x = float(i % 14) * 2.5f - 16.f, z = float(i / 14) * 2.5f - 16.f;
        o.transform().SetPosition({x, 0.6f + float(i % 3), z});
        if (i % 2) o.AddComponent<BoxCollider>();
        else o.AddComponent<SphereCollider>();
        auto* rb = o.AddComponent<Rigidbody>();
        if (i % 4 == 0) {
            rb->isKinematic = true;
            movers.push_back(&o.transform());
        }
    }
    PhysicsWorld& physics = PhysicsWorld::Of(world);
    for (int i = 0; i < 50; ++i) physics.Step(0.02f);
    int frame = 0;
    for (auto _ : state) {
        float phase = float(frame++) * 0.05f;
        for (std::size_t k = 0; k < movers.size(); ++k) {
            Vec3 p = movers[k]->position();
            p.x += 0.05f * std::sin(phase + float(k));
            movers[k]->SetPosition(p);
        }
        physics.Step(0.02f);
    }
    state.counters["bodies"] = double(physics.bodyCount());
}
BENCHMARK(BM_PhysicsStep200Bodies)->Unit(benchmark::kMicrosecond);

}  // namespace
