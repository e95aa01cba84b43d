// Nav-mesh building from colliders and agents walking it.
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/World.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/nav/NavTypes.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/DebugDraw.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Cpus.h"
#include "engine/platform/Log.h"

using namespace engine;

namespace {

// Each test lays out boxes, builds a navigation mesh from them, then either queries the mesh
// directly or ticks the world and watches where agents go. The fixture supplies a fresh world, a
// stage object holding the surface, and a floor parented to it. A build is a snapshot: a box added
// afterwards is unknown to the mesh until the next build, and several tests depend on that order.
// The CPU test does its building in forked children and reads their results back through a pipe.
constexpr float kFrame = 1.f / 60.f;

class NavTest : public ::testing::Test {
protected:
    NavTest() {
        stage = &world.scene().CreateObject("Stage");
        surface = stage->AddComponent<NavMeshSurface>();
        // Centred at -0.5 and 1 thick, the floor has its top at y 0 and spans -10 to 10 in x and
        // z. No mesh is built here, so that a test can add its obstacles first.
        Box("Floor", {0, -0.5f, 0}, {20, 1, 20});
    }

    // The box is parented to the stage because a surface gathers ground from under its own object:
    // one on a childless object finds nothing to build, even with this floor in the world.
    GameObject& Box(const char* name, Vec3 pos, Vec3 size) {
        GameObject& o = world.scene().CreateObject(name, &stage->transform());
        o.transform().SetPosition(pos);
        o.AddComponent<BoxCollider>()->size = size;
        return o;
    }

    NavMeshAgent* Agent(const char* name, Vec3 pos) {
        GameObject& o = world.scene().CreateObject(name);
        o.transform().SetPosition(pos);
        return o.AddComponent<NavMeshAgent>();
    }

    // Runs frames until `done` or the frame budget runs out; true when done.
    template <class Fn> bool RunUntil(int frames, Fn&& done) {
        // The tick comes before the check, so the predicate sees the state after each frame. One
        // that returns false throughout simply runs the given number of frames: 30 of them are
        // half a second.
        for (int i = 0; i < frames; ++i) {
            world.Tick(kFrame);
            if (done()) return true;
        }
        return false;
    }

    // Height is left out because the mesh follows the ground only approximately, which is also why
    // the height checks allow 0.1 to 0.2.
    static float Flat(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

    World world;
    GameObject* stage = nullptr;
    NavMeshSurface* surface = nullptr;
};

TEST_F(NavTest, TheFloorInsideABoxIsBlockedAndATopWithinReachIsNot) {
    Box("Pillar", {-5, 1.5f, 0}, {2, 3, 2});    // tall: its inside and its top are out of reach
    Box("Dais", {5, 0.15f, 5}, {6, 0.3f, 6});    // one step up (climb 0.4): agents walk onto it
    GameObject& crate = Box("Crate", {5, 0.5f, -5}, {2, 1, 2});
    crate.AddComponent<Rigidbody>();           // moved by physics: not ground, not an obstacle
    ASSERT_TRUE(surface->BuildNavMesh()) << surface->lastError();
    EXPECT_GT(surface->polygonCount(), 0);

    NavMeshHit hit;
    EXPECT_TRUE(NavMesh::SamplePosition({0, 0, -5}, &hit, 0.5f));
    EXPECT_NEAR(hit.position.y, 0.f, 0.2f);
    // The pillar covers x -6 to -4 and z -1 to 1, so its centre is 1 unit from the nearest open
    // floor. The search distance of 0.5 cannot reach out to it and give a false hit.
    EXPECT_FALSE(NavMesh::SamplePosition({-5, 0, 0}, &hit, 0.5f)) << "inside the pillar";
    EXPECT_TRUE(NavMesh::SamplePosition({5, 0.3f, 5}, &hit, 0.5f));
    EXPECT_NEAR(hit.position.y, 0.3f, 0.1f) << "on top of the dais";
    // The crate's top is at y 1, beyond the 0.3 search distance, so a hit here has to be the floor
    // beneath it.
    EXPECT_TRUE(NavMesh::SamplePosition({5, 0, -5}, &hit, 0.3f)) << "under the dynamic crate";

    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({-5, 0, -5}, {5, 0.3f, 5}, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
    EXPECT_NEAR(path.corners.back().y, 0.3f, 0.1f);
    // The straight line from x -8 to -2 runs through the pillar. An unobstructed path has two
    // corners, its start and its end, so a third proves a bend.
    ASSERT_TRUE(NavMesh::CalculatePath({-8, 0, 0}, {-2, 0, 0}, path));
    EXPECT_GE(path.corners.size(), 3u) << "round the pillar, not through it";
}

TEST_F(NavTest, AgentWalksAroundAWallToItsDestination) {
    // The wall covers x -6 to 6 on a floor that ends at 10, which leaves a 4 unit gap at either
    // end.
    Box("Wall", {0, 1.5f, 0}, {12, 3, 1});
    ASSERT_TRUE(surface->BuildNavMesh()) << surface->lastError();
    NavMeshAgent* agent = Agent("Golem", {0, 0, -5});
    const Vec3 goal(0, 0, 5);
    ASSERT_TRUE(agent->SetDestination(goal));
    EXPECT_TRUE(agent->hasPath());
    EXPECT_FALSE(agent->pathPending());
    // Straight through would be 10. Round an end it is about 7.5 to the corner (6 across, 4.5
    // along), 1 past the wall and 7.5 back, so 16 even before the agent's radius is added.
    EXPECT_GT(agent->remainingDistance(), 15.f) << "the path goes round the wall, not through it";

    Transform& t = agent->transform();
    float widest = 0.f;
    bool arrived = RunUntil(600, [&] {
        Vec3 p = t.position();
        widest = std::max(widest, std::fabs(p.x));
        // While beside the wall, the agent's centre must stay its radius away from the face at
        // 0.5, with 0.05 of leeway. This runs on every frame, so a brief cut through the wall is
        // caught too.
        EXPECT_FALSE(std::fabs(p.z) < 0.5f + agent->radius - 0.05f && std::fabs(p.x) < 6.f) << "inside the wall";
        return !agent->hasPath();
    });
    ASSERT_TRUE(arrived);
    EXPECT_LT(Flat(t.position(), goal), 0.1f);
    EXPECT_GT(widest, 6.f);
    EXPECT_LT(agent->remainingDistance(), 0.1f);
    EXPECT_LT(glm::length(agent->velocity()), 1.f) << "it brakes into the goal";
    // It walked back toward the centre line at the end, so it faces roughly +Z or toward x 0.
    EXPECT_GT(glm::dot(t.forward(), Vec3(0, 0, 1)), 0.f);
}

TEST_F(NavTest, AgentsOnARebuiltSurfaceReattachAndReplan) {
    ASSERT_TRUE(surface->BuildNavMesh());
    NavMeshAgent* agent = Agent("Golem", {0, 0, -5});
    const Vec3 goal(0, 0, 5);
    ASSERT_TRUE(agent->SetDestination(goal));
    EXPECT_NEAR(agent->remainingDistance(), 10.f, 0.2f) << "open floor: straight there";
    RunUntil(30, [] { return false; });
    // The agent must still be short of the wall's near face at z -0.5, or the wall would rise on
    // top of it or behind it.
    ASSERT_LT(agent->transform().position().z, -2.f);

    // A wall rises across the way; the stage rebuilds its mesh as the game does.
    unsigned before = surface->generation();
    Box("Wall", {0, 1.5f, 0}, {12, 3, 1});
    // Removal and rebuild both happen between two ticks, so the agent's next update already finds
    // the new mesh.
    surface->RemoveData();
    EXPECT_FALSE(surface->hasData());
    ASSERT_TRUE(surface->BuildNavMesh());
    EXPECT_NE(surface->generation(), before);

    bool crossedWall = false;
    bool arrived = RunUntil(900, [&] {
        Vec3 p = agent->transform().position();
        crossedWall |= std::fabs(p.z) < 0.5f && std::fabs(p.x) < 6.f;
        // Having no path is not enough here, since an agent that lost its path with the old mesh
        // would look the same. It must also be near the goal.
        return !agent->hasPath() && Flat(p, goal) < 0.2f;
    });
    EXPECT_TRUE(arrived);
    EXPECT_FALSE(crossedWall);
    EXPECT_TRUE(agent->isOnNavMesh());
    EXPECT_EQ(agent->surface(), surface);
}

TEST_F(NavTest, AgentWithoutAMeshWaitsAndAttachesOnceOneIsBuilt) {
    NavMeshAgent* agent = Agent("Golem", {0, 0.02f, -5});
    world.Tick(kFrame);
    EXPECT_FALSE(agent->isOnNavMesh());
    EXPECT_FALSE(agent->SetDestination({0, 0, 5}));
    ASSERT_TRUE(surface->BuildNavMesh());
    // The agent is given one tick after the build to find the mesh and attach to it.
    world.Tick(kFrame);
    EXPECT_TRUE(agent->isOnNavMesh());
    EXPECT_NEAR(agent->transform().position().y, 0.f, 0.2f) << "snapped onto the mesh";
    EXPECT_FALSE(agent->SetDestination({100, 0, 100})) << "nowhere near any mesh";
    // The mesh exists and the goal lies on it, so the refusal below can only come from the agent
    // being disabled.
    agent->SetEnabled(false);
    EXPECT_FALSE(agent->SetDestination({0, 0, 5})) << "a disabled agent goes nowhere";
}

TEST_F(NavTest, TwoAgentsCrossingPathsAvoidEachOther) {
    ASSERT_TRUE(surface->BuildNavMesh());
    // The two swap places along the same line, so without avoidance they would meet head-on near x
    // 0.
    NavMeshAgent* a = Agent("A", {-5, 0, 0});
    NavMeshAgent* b = Agent("B", {5, 0, 0});
    ASSERT_TRUE(a->SetDestination({5, 0, 0}));
    ASSERT_TRUE(b->SetDestination({-5, 0, 0}));
    float closest = 1e9f;
    bool arrived = RunUntil(900, [&] {
        closest = std::min(closest, Flat(a->transform().position(), b->transform().position()));
        return !a->hasPath() && !b->hasPath();
    });
    EXPECT_TRUE(arrived);
    // A tenth of the combined radii is allowed as overlap, because avoidance works in discrete
    // steps.
    EXPECT_GT(closest, (a->radius + b->radius) * 0.9f) << "they stepped aside instead of overlapping";
    EXPECT_LT(Flat(a->transform().position(), {5, 0, 0}), 0.3f);
    EXPECT_LT(Flat(b->transform().position(), {-5, 0, 0}), 0.3f);
}

TEST_F(NavTest, StoppingWarpingAndMovingByTransform) {
    ASSERT_TRUE(surface->BuildNavMesh());
    NavMeshAgent* agent = Agent("Golem", {0, 0, -5});
    // With the goal at z 5, a stopping distance of 2 ends the walk near z 3.
    agent->stoppingDistance = 2.f;
    ASSERT_TRUE(agent->SetDestination({0, 0, 5}));
    RunUntil(60, [] { return false; });
    EXPECT_GT(glm::length(agent->velocity()), 3.f);
    agent->isStopped = true;
    RunUntil(60, [] { return false; });
    EXPECT_LT(glm::length(agent->velocity()), 0.01f) << "stopped, path kept";
    EXPECT_TRUE(agent->hasPath());
    // Clearing the flag is enough to resume, as the path was kept and no new destination is set.
    agent->isStopped = false;
    ASSERT_TRUE(RunUntil(600, [&] { return !agent->hasPath(); }));
    EXPECT_NEAR(agent->transform().position().z, 3.f, 0.3f) << "it ends its path at the stopping distance";

    // A reset puts the object back by transform: the agent continues from there.
    agent->transform().SetPosition({-6, 0, -6});
    ASSERT_TRUE(agent->SetDestination({-6, 0, 6}));
    // Five frames are too short to cover 1 unit from the new spot, while an agent that jumped back
    // to its old position would be near z 3 and fail the check.
    RunUntil(5, [] { return false; });
    EXPECT_LT(Flat(agent->transform().position(), {-6, 0, -6}), 1.f);

    EXPECT_TRUE(agent->Warp({6, 0, 6}));
    EXPECT_FALSE(agent->hasPath());
    // The tick shows that the warp holds and the agent is not pulled back on its next update.
    world.Tick(kFrame);
    EXPECT_LT(Flat(agent->transform().position(), {6, 0, 6}), 0.01f);
}

// A wall put up after the build is not in the mesh: a fast agent in long frames steps through
// it, unless the wall's layer is among the agent's blocking layers.
TEST_F(NavTest, BlockingLayersStopAStepThroughAWallTheMeshDoesNotKnow) {
    for (const bool blocking : {true, false}) {
        SCOPED_TRACE(blocking ? "blocking" : "free");
        // Each round gets its own world, so the blocking and the free agent start from identical
        // conditions.
        World local;
        GameObject& root = local.scene().CreateObject("Stage");
        auto* mesh = root.AddComponent<NavMeshSurface>();
        GameObject& floor = local.scene().CreateObject("Floor", &root.transform());
        floor.transform().SetPosition({0, -0.5f, 0});
        floor.AddComponent<BoxCollider>()->size = {20, 1, 20};
        ASSERT_TRUE(mesh->BuildNavMesh()) << mesh->lastError();
        GameObject& wall = local.scene().CreateObject("Bars");
        wall.SetLayer(9);
        wall.transform().SetPosition({0, 1.5f, 0});
        // The wall spans the floor's full width, leaving no way round, and is only 0.5 thick.
        wall.AddComponent<BoxCollider>()->size = {20, 3, 0.5f};
        GameObject& golem = local.scene().CreateObject("Golem");
        golem.transform().SetPosition({0, 0, -3});
        NavMeshAgent* agent = golem.AddComponent<NavMeshAgent>();
        // At 40 units a second a 0.1 s tick covers up to 4 units, so the agent can be in front of
        // the wall in one tick and behind it in the next. The acceleration reaches that speed
        // within a single tick.
        agent->speed = 40.f;
        agent->acceleration = 400.f;
        // The mask holds one bit per layer, so bit 9 matches the layer given to the wall.
        if (blocking) agent->blockingLayers.bits = 1u << 9;
        local.Tick(kFrame);
        ASSERT_TRUE(agent->SetDestination({0, 0, 6}));
        float farthest = -10.f;
        for (int i = 0; i < 20; ++i) {
            local.Tick(0.1f);
            farthest = std::max(farthest, golem.transform().position().z);
        }
        // The wall's near face is at z -0.25. The blocked agent's centre must never pass it, while
        // the free one has to get well beyond.
        if (blocking)
            EXPECT_LT(farthest, -0.25f) << "the step stops at the wall";
        else
            EXPECT_GT(farthest, 3.f) << "a free agent steps through it";
    }
}

TEST_F(NavTest, DebugViewShowsTheMeshAndAgentPaths) {
    ASSERT_TRUE(surface->BuildNavMesh());
    NavMeshAgent* agent = Agent("Golem", {0, 0, -5});
    ASSERT_TRUE(agent->SetDestination({0, 0, 5}));
    // The switch is global, so it is turned off again before the checks and does not leak into
    // other tests.
    DebugDraw::SetEnabled(true);
    world.Tick(kFrame);
    int meshEdges = 0, paths = 0;
    for (const DebugLine& l : DebugDraw::Lines()) {
        if (l.color.b > 0.9f && l.color.r < 0.2f) ++meshEdges;  // nav mesh: blue
        if (l.color.r > 0.9f && l.color.g > 0.8f) ++paths;      // agent path: yellow
    }
    DebugDraw::SetEnabled(false);
    EXPECT_GE(meshEdges, 4) << "at least the floor outline";
    // On open floor the path is straight, so its two corners make exactly one line.
    EXPECT_EQ(paths, 1);
}

// Their declared fields' dump and reload is covered for all types by tests/registry.
TEST_F(NavTest, ComponentsAndTheSurfaceMethodsAreRegisteredByName) {
    RegisterNavTypes();
    const TypeInfo* s = TypeRegistry::Get().Find("NavMeshSurface");
    const TypeInfo* a = TypeRegistry::Get().Find("NavMeshAgent");
    ASSERT_TRUE(s && a);
    EXPECT_NE(s->FindMethod("BuildNavMesh"), nullptr);
    EXPECT_NE(s->FindMethod("RemoveData"), nullptr);
}

TEST_F(NavTest, ASurfaceWithNothingWalkableSaysWhy) {
    GameObject& empty = world.scene().CreateObject("Empty");
    auto* s = empty.AddComponent<NavMeshSurface>();
    // The capture must be in place before the build, since the warning is logged during it. The
    // warning has to name the object so that a failing surface can be found.
    log::Capture capture;
    EXPECT_FALSE(s->BuildNavMesh());
    EXPECT_FALSE(s->hasData());
    EXPECT_FALSE(s->lastError().empty());
    EXPECT_TRUE(capture.Contains(log::Level::Warning, "Empty"));
}

// The build's pool fits the CPUs the process may use, not the machine: a child restricted to one
// CPU (and to two, where there are two) builds the same mesh on that many threads.
TEST_F(NavTest, TheBuildPoolFitsTheCpusTheProcessMayUse) {
    cpu_set_t mine;
    CPU_ZERO(&mine);
    ASSERT_EQ(sched_getaffinity(0, sizeof mine, &mine), 0);
    // The allowed CPU numbers may have gaps: a mask of CPUs 2 and 5 gives {2, 5}. The children
    // pick from this list rather than counting from 0.
    std::vector<int> allowed;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &mine)) allowed.push_back(c);
    ASSERT_FALSE(allowed.empty());
    EXPECT_EQ(platform::UsableCpuCount(), int(allowed.size()));

    ASSERT_TRUE(surface->BuildNavMesh()) << surface->lastError();
    const int tiles = surface->tileCount();
    // With a single tile one thread would be enough whatever the mask, and the two-CPU round could
    // not show a difference.
    ASSERT_GE(tiles, 2) << "the floor must span tiles enough for a pool";
    const int polygons = surface->polygonCount();
    EXPECT_LE(surface->buildThreads(), int(allowed.size()));

    for (int cpus : {1, 2}) {
        if (int(allowed.size()) < cpus) continue;
        SCOPED_TRACE(cpus);
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        // The narrowed mask stays inside the child, which starts with a copy of the world and
        // surface, so the parent and later tests keep all their CPUs.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            cpu_set_t set;
            CPU_ZERO(&set);
            for (int i = 0; i < cpus; ++i) CPU_SET(allowed[std::size_t(i)], &set);
            // An entry left at -1 matches none of the expected values, so a failed mask or build
            // shows up in the parent's checks.
            int report[3] = {-1, -1, -1};
            if (sched_setaffinity(0, sizeof set, &set) == 0) {
                report[0] = platform::UsableCpuCount();
                if (surface->BuildNavMesh()) {
                    report[1] = surface->buildThreads();
                    report[2] = surface->polygonCount();
                }
            }
            // The exit code reports only whether the results were sent. Leaving through _exit
            // keeps the child from running the rest of the test program or its exit handlers.
            const bool written = ::write(pipeFds[1], report, sizeof report) == ssize_t(sizeof report);
            ::_exit(written ? 0 : 1);
        }
        ::close(pipeFds[1]);
        int report[3] = {-2, -2, -2};
        // The parent has closed its own write end, so if the child dies without writing, this read
        // ends at once instead of waiting forever.
        const bool read = ::read(pipeFds[0], report, sizeof report) == ssize_t(sizeof report);
        ::close(pipeFds[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(read && WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_EQ(report[0], cpus) << "usable CPUs under the mask";
        // The pool is bounded by both CPUs and tiles; with at least two tiles required above, this
        // comes to 1 and then 2.
        EXPECT_EQ(report[1], std::min(cpus, tiles)) << "threads of the build";
        EXPECT_EQ(report[2], polygons) << "the same mesh";
    }
}

}  // namespace
