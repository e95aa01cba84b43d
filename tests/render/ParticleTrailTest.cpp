// Particle and trail simulation, headless: counts, lifetimes, emission control, points.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RegisterRenderTypes.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/TrailRenderer.h"

namespace {

using namespace engine;

// Steps particle systems and trails through a World at a fixed 1/60 s and checks their state
// between ticks, without drawing. The particle tests configure a system, start it and then tick,
// because emission happens in a tick and not in Play. The trail tests move an object before each
// tick, since a tick is what records a point. Expected counts follow from tick arithmetic, so
// changing this step shifts the moments the tests sample.
constexpr float kDt = 1.f / 60.f;

class Particles : public ::testing::Test {
protected:
    void SetUp() override { RegisterRenderTypes(); }
    // Set up while inactive, as a scene file would, so playOnAwake is read before the system wakes.
    ParticleSystem& Burst(int count, float lifetime, GameObject* parent = nullptr) {
        // With a parent the new object hangs below it in the hierarchy, which is what lets Play
        // and Stop on the parent reach this system.
        GameObject& o = world.scene().CreateObject("Fx", parent ? &parent->transform() : nullptr);
        o.SetActive(false);
        auto* ps = o.AddComponent<ParticleSystem>();
        ps->playOnAwake = false;
        ps->looping = false;
        ps->duration = 1.f;
        ps->rateOverTime = 0.f;
        ps->startLifetime = lifetime;
        // The fields are time, count, cycles and interval: one burst at time 0, with no repeat.
        // With the rate at zero, the burst is the sole source of particles, so counts are exact.
        ps->bursts = {{0.f, count, 1, 0.f}};
        // Waking with playOnAwake off leaves the system stopped, so a test can still change
        // settings before it calls Play.
        o.SetActive(true);
        return *ps;
    }
    void Run(float seconds) {
        // Rounds to the nearest whole tick: 0.4 s is 24 ticks. Truncating could lose a tick when
        // the float division lands just below a whole number.
        for (int i = 0, n = int(std::lround(seconds / kDt)); i < n; ++i) world.Tick(kDt);
    }
    World world;
};

TEST_F(Particles, BurstEmitsOnceAndEveryParticleDiesAtItsLifetime) {
    ParticleSystem& ps = Burst(20, 0.5f);
    EXPECT_FALSE(ps.isPlaying());
    ps.Play();
    EXPECT_TRUE(ps.isPlaying());
    EXPECT_EQ(ps.particleCount(), 0);  // nothing before the next simulation step
    world.Tick(kDt);
    EXPECT_EQ(ps.particleCount(), 20);
    Run(0.4f);
    EXPECT_EQ(ps.particleCount(), 20);  // a one-cycle burst never repeats
    // 37 ticks have now run, and the particles have aged about 0.6 s, past their 0.5 s lifetime.
    Run(0.2f);
    EXPECT_EQ(ps.particleCount(), 0);
    // Past its duration with nothing alive, a one-shot has stopped by itself.
    Run(0.5f);
    EXPECT_FALSE(ps.isPlaying());
    EXPECT_FALSE(ps.IsAlive());
}

TEST_F(Particles, RandomLifetimesStayInTheirRangeAndAreDrawnFromTheWorldSeed) {
    auto positions = [](std::uint32_t seed) {
        World w;
        // Seeded before anything can draw from the generator. Each call builds its own World, so
        // no random state carries over between calls.
        w.random.Seed(seed);
        auto* ps = w.scene().CreateObject("Fx").AddComponent<ParticleSystem>();
        ps->startLifetime = ParticleRange(0.5f, 1.5f);
        // A sphere scatters the start positions, which gives the seeds something to differ in.
        ps->shape = ParticleShape::Sphere;
        ps->rateOverTime = 0.f;
        ps->bursts = {{0.f, 30, 1, 0.f}};
        ps->Play();
        w.Tick(kDt);
        std::vector<float> out;
        for (auto& p : ps->particles()) {
            EXPECT_GE(p.lifetime, 0.5f);
            EXPECT_LE(p.lifetime, 1.5f);
            out.push_back(p.position.x);
        }
        return out;
    };
    // Exact float equality is intended: the same seed must repeat the same draws in the same
    // order.
    EXPECT_EQ(positions(7), positions(7));
    EXPECT_NE(positions(7), positions(8));
}

TEST_F(Particles, LoopingRateEmitsSteadilyAndStopEndsEmissionButNotTheParticles) {
    auto* ps = world.scene().CreateObject("Dust").AddComponent<ParticleSystem>();
    ps->rateOverTime = 30.f;
    // Longer than the time simulated here, so nothing dies and the count equals what was emitted:
    // 30 per second for 2 s gives 60, give or take one for the fraction of a particle due at a
    // step.
    ps->startLifetime = 10.f;
    ps->duration = 0.5f;  // several cycles inside the run
    ASSERT_TRUE(ps->playOnAwake);
    Run(2.f);
    EXPECT_NEAR(ps->particleCount(), 60, 1);
    EXPECT_TRUE(ps->isEmitting());
    ps->Stop();
    EXPECT_FALSE(ps->isPlaying());
    int left = ps->particleCount();
    // The survivors are at most 2.5 s old here, so an unchanged count means that emission has
    // ended while the particles live on.
    Run(0.5f);
    EXPECT_EQ(ps->particleCount(), left);
    EXPECT_TRUE(ps->IsAlive());
    ps->Clear();
    EXPECT_EQ(ps->particleCount(), 0);
    ps->Play();
    Run(1.f);
    EXPECT_NEAR(ps->particleCount(), 30, 1);
    ps->Stop(true, ParticleStopBehavior::StopEmittingAndClear);
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(Particles, BurstCyclesRepeatEveryLoopAndRespectTheStartDelay) {
    ParticleSystem& ps = Burst(5, 10.f);
    ps.looping = true;
    ps.duration = 0.5f;
    // The delay applies once and not per cycle. At 1.1 s the system is 0.85 s past the delay, so
    // the second cycle, begun at 0.5 s, has fired at 0.6 and 0.8 s. A delay repeated for that
    // cycle would push its second burst to 1.05 s, and the last count would fall short of 20.
    ps.startDelay = 0.25f;
    ps.bursts = {{0.1f, 5, 2, 0.2f}};  // at 0.1 and 0.3 s of every cycle
    ps.Play();
    Run(0.3f);  // 0.05 s into the first cycle
    EXPECT_EQ(ps.particleCount(), 0);
    Run(0.1f);  // 0.15 s: the first burst
    EXPECT_EQ(ps.particleCount(), 5);
    Run(0.2f);  // 0.35 s: the repeat
    EXPECT_EQ(ps.particleCount(), 10);
    Run(0.5f);  // the next cycle's two bursts
    EXPECT_EQ(ps.particleCount(), 20);
}

// Play makes room once for as many particles as can live at a time, so the list never
// reallocates in play (a frame that grows it pays for the allocation and the copy).
TEST_F(Particles, PlayMakesRoomForThePeakSoPlayNeverGrowsTheList) {
    struct Case {
        const char* name;
        float rate;
        ParticleRange lifetime;
        std::vector<ParticleBurst> bursts;
        float duration;
        int maxParticles;
    };
    // The cases reach their peak in different ways. The stream holds at most about 40 x 1.5 = 60.
    // The bursts overlap across cycles: 1.15 s in, eight bursts of 7 have fired and none has
    // expired, so 56 live. The last would pass 400 at 200 x 2 s, but is capped at 120.
    const Case cases[] = {
        {"a stream with random lifetimes", 40.f, {0.5f, 1.5f}, {}, 1.f, 1000},
        {"looping bursts outliving their cycle", 0.f, {1.2f}, {{0.f, 7, 3, 0.1f}}, 0.5f, 1000},
        {"a stream and bursts held to the maximum", 200.f, {2.f}, {{0.1f, 50, 1, 0.1f}}, 0.5f, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject& o = world.scene().CreateObject(c.name);
        // Inactive until configured, because waking starts play, and the room made then has to be
        // sized from these settings and not from the defaults.
        o.SetActive(false);
        auto* ps = o.AddComponent<ParticleSystem>();
        ps->rateOverTime = c.rate;
        ps->startLifetime = c.lifetime;
        ps->bursts = c.bursts;
        ps->duration = c.duration;
        ps->maxParticles = c.maxParticles;
        o.SetActive(true);  // plays on awake
        // Waits for the first particle, since a stream may need more than one tick to emit. The
        // address taken afterwards is the one that must hold.
        for (int i = 0; i < 10 && ps->particleCount() == 0; ++i) world.Tick(kDt);
        ASSERT_GT(ps->particleCount(), 0);
        const ParticleSystem::Particle* storage = ps->particles().data();
        int peak = 0;
        // 300 ticks are 5 s, well past the longest lifetime of 2 s, so the population has time to
        // reach its peak.
        for (int i = 0; i < 300; ++i) {
            world.Tick(kDt);
            peak = std::max(peak, ps->particleCount());
            ASSERT_EQ(ps->particles().data(), storage) << "frame " << i << ", " << ps->particleCount() << " alive";
        }
        // Guards against a hollow pass: a list that stayed nearly empty would never need to grow.
        // The capped case must reach its full 120, the others more than 10.
        EXPECT_GT(peak, c.maxParticles < 1000 ? c.maxParticles - 1 : 10);
    }
}

TEST_F(Particles, PlayAndStopReachChildSystemsUnlessToldNot) {
    ParticleSystem& parent = Burst(3, 5.f);
    ParticleSystem& child = Burst(4, 5.f, &parent.gameObject());
    // False keeps the call to this system alone; the default used below includes the children.
    parent.Play(false);
    world.Tick(kDt);
    EXPECT_EQ(child.particleCount(), 0);
    parent.Play();
    EXPECT_TRUE(child.isPlaying());
    world.Tick(kDt);
    EXPECT_EQ(child.particleCount(), 4);
    parent.Stop(true, ParticleStopBehavior::StopEmittingAndClear);
    EXPECT_EQ(child.particleCount(), 0);
    EXPECT_EQ(parent.particleCount(), 0);
}

TEST_F(Particles, DeactivatingTheObjectClearsAndPlayOnAwakeRestartsOnActivation) {
    ParticleSystem& ps = Burst(6, 5.f);
    // Set after the object woke, so it has no effect until the next activation; this first run
    // needs an explicit Play.
    ps.playOnAwake = true;
    ps.Play();
    world.Tick(kDt);
    EXPECT_EQ(ps.particleCount(), 6);
    ps.gameObject().SetActive(false);
    // Checked without a tick between: deactivation itself empties the list.
    EXPECT_EQ(ps.particleCount(), 0);
    world.Tick(kDt);
    ps.gameObject().SetActive(true);
    EXPECT_TRUE(ps.isPlaying());
    world.Tick(kDt);
    // Six again shows that playback restarted from time 0. Had it resumed, the one-cycle burst
    // would already be spent and the count would be 0.
    EXPECT_EQ(ps.particleCount(), 6);
}

TEST_F(Particles, SimulationSpaceDecidesWhetherParticlesFollowTheEmitter) {
    for (SimulationSpace space : {SimulationSpace::Local, SimulationSpace::World}) {
        ParticleSystem& ps = Burst(1, 5.f);
        ps.startSpeed = 0.f;
        ps.shape = ParticleShape::Point;
        ps.simulationSpace = space;
        ps.Play();
        world.Tick(kDt);
        // Moved after the particle was emitted at the origin. With no speed, a local particle is
        // carried along to x = 5, while a world one stays at 0.
        ps.transform().SetPosition({5, 0, 0});
        world.Tick(kDt);
        ASSERT_EQ(ps.particleCount(), 1);
        float x = ps.WorldPosition(ps.particles()[0]).x;
        EXPECT_NEAR(x, space == SimulationSpace::Local ? 5.f : 0.f, 1e-4f);
    }
}

TEST_F(Particles, GravityColourAndSizeOverLifetime) {
    // A lifetime of 1 s makes age equal to the fraction of life passed, so red, alpha and size,
    // which fade from 1 to 0, can all be compared with 1 - age.
    ParticleSystem& ps = Burst(1, 1.f);
    ps.startSpeed = 0.f;
    ps.shape = ParticleShape::Point;
    ps.gravityModifier = 1.f;
    ps.simulationSpace = SimulationSpace::World;
    ps.startColor = Color(1, 1, 1, 1);
    ps.colorOverLifetime = {{0.f, Color(1, 0, 0, 1)}, {1.f, Color(0, 0, 1, 0)}};
    ps.sizeOverLifetime = Vec2(1.f, 0.f);
    ps.Play();
    world.Tick(kDt);
    Run(0.5f);
    ASSERT_EQ(ps.particleCount(), 1);
    const auto& p = ps.particles()[0];
    EXPECT_LT(p.position.y, -0.9f);  // about g t^2 / 2 = 1.2 m after half a second
    EXPECT_GT(p.position.y, -1.5f);
    Color c = ps.ColorOf(p);
    EXPECT_NEAR(c.r, 1.f - p.age, 0.02f);
    EXPECT_NEAR(c.a, 1.f - p.age, 0.02f);
    EXPECT_NEAR(ps.SizeOf(p), 1.f - p.age, 0.02f);
}

TEST_F(Particles, GamePauseFreezesScaledTimeSystems) {
    ParticleSystem& ps = Burst(2, 0.3f);
    ps.Play();
    world.Tick(kDt);
    world.time.timeScale = 0.f;
    // The ticks still pass a full second, over three times the 0.3 s lifetime, but the zero scale
    // keeps the particles from ageing.
    Run(1.f);
    EXPECT_EQ(ps.particleCount(), 2);
    // Read while playing: the same two particles start to age again under the zero scale and
    // expire within the next 0.5 s.
    ps.useUnscaledTime = true;
    Run(0.5f);
    EXPECT_EQ(ps.particleCount(), 0);
}

// Gives the trail tests an object with a short trail. The scene owns both the object and the
// component; the pointers here merely refer to them, so the trail pointer must not be used once
// the component has been destroyed.
class Trails : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterRenderTypes();
        mover = &world.scene().CreateObject("Player");
        trail = mover->AddComponent<TrailRenderer>();
        trail->time = 0.9f;
        trail->minVertexDistance = 0.1f;
    }
    void MoveAndTick(Vec3 p) {
        mover->transform().SetPosition(p);
        world.Tick(kDt);
    }
    World world;
    GameObject* mover = nullptr;
    TrailRenderer* trail = nullptr;
};

TEST_F(Trails, PointsFollowMovementBeyondTheMinimumDistance) {
    MoveAndTick({0, 0, 0});
    MoveAndTick({0.05f, 0, 0});  // too close to the last point
    MoveAndTick({0.2f, 0, 0});
    MoveAndTick({0.4f, 0, 0});
    // Distance is measured from the last recorded point, not the last position: 0.05 is rejected
    // against 0, then 0.2 is accepted against 0. Index 0 is the oldest point.
    ASSERT_EQ(trail->positionCount(), 3);
    EXPECT_EQ(trail->GetPosition(0), Vec3(0, 0, 0));
    EXPECT_EQ(trail->GetPosition(2), Vec3(0.4f, 0, 0));
}

TEST_F(Trails, PointsExpireAfterTheTrailTimeAndLongerTimesKeepThem) {
    for (int i = 0; i < 30; ++i) MoveAndTick({float(i), 0, 0});  // 0.5 s of points
    EXPECT_EQ(trail->positionCount(), 30);
    // A still object adds no points, so from here on the count can only fall. After 60 ticks the
    // oldest points are nearly 1 s old and past the 0.9 s limit.
    for (int i = 0; i < 30; ++i) MoveAndTick({29, 0, 0});  // standing still for 0.5 s
    // Only points younger than 0.9 s remain.
    EXPECT_LT(trail->positionCount(), 30);
    EXPECT_GT(trail->positionCount(), 0);
    for (const auto& p : trail->points()) EXPECT_LT(world.time.time - p.time, 0.9 + 1e-6);
    int before = trail->positionCount();
    // Adds 0.51 s, far more than the next tick takes, so the points close to expiry survive it.
    trail->time += 0.017f * 30;  // the trail grows while walking
    MoveAndTick({29, 0, 0});
    EXPECT_EQ(trail->positionCount(), before);
}

TEST_F(Trails, ClearEmittingAndRemovalAtRunTime) {
    for (int i = 0; i < 5; ++i) MoveAndTick({float(i), 0, 0});
    trail->Clear();
    EXPECT_EQ(trail->positionCount(), 0);
    trail->emitting = false;
    MoveAndTick({10, 0, 0});
    EXPECT_EQ(trail->positionCount(), 0);

    // Removed at death, added again at the next pop-in: a fresh trail starts where the player is.
    Destroy(*trail);
    // Destroy takes effect during the tick, so the lookup and the renderer list are checked after
    // it.
    world.Tick(kDt);
    EXPECT_EQ(mover->GetComponent<TrailRenderer>(), nullptr);
    EXPECT_TRUE(RenderSystem::Of(world).renderers().empty());
    auto* again = mover->AddComponent<TrailRenderer>();
    MoveAndTick({20, 0, 0});
    // One point means that nothing was kept from the old trail, nor recorded at x = 10, where the
    // object stood when the component was added.
    ASSERT_EQ(again->positionCount(), 1);
    EXPECT_EQ(again->GetPosition(0), Vec3(20, 0, 0));
}

}  // namespace
