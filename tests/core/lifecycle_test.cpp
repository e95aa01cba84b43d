/*
 * Checks the order in which a world runs component hooks, and how activation, destruction, fixed
 * steps, lookups, scene loads and subsystems behave from frame to frame. Probes append their name
 * and the hook's name to one shared log, and the tests drive a fresh World with Tick and compare
 * the log with the expected sequence. Where hook order after a Tick is compared, fixedDeltaTime is
 * first set to zero, since FixedUpdate entries would otherwise mix in. Several tests also clear
 * the log halfway, so that only the step under test is compared.
 */
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "engine/core/World.h"

using namespace engine;

namespace {

// Global because the hooks have no way to reach the fixture. It also outlives the fixture's world,
// whose teardown can still log.
std::vector<std::string> g_log;

struct Probe : Component {
    std::string tagName = "?";
    void Awake() override { g_log.push_back(tagName + ".Awake"); }
    void OnEnable() override { g_log.push_back(tagName + ".OnEnable"); }
    void Start() override { g_log.push_back(tagName + ".Start"); }
    void Update() override { g_log.push_back(tagName + ".Update"); }
    void LateUpdate() override { g_log.push_back(tagName + ".LateUpdate"); }
    void FixedUpdate() override { g_log.push_back(tagName + ".FixedUpdate"); }
    void OnDisable() override { g_log.push_back(tagName + ".OnDisable"); }
    void OnDestroy() override { g_log.push_back(tagName + ".OnDestroy"); }
};

// Differs from Probe only in its execution order. The negative value puts it ahead of Probe, which
// declares none.
struct Early : Probe {
    static void Reflect(TypeBuilder<Early>& t) { t.ExecutionOrder(-100); }
};

// On an active object outside a build, Awake and OnEnable run inside AddComponent, before the name
// is set, and are logged as "?". Tests that need those two entries by name add the probe during a
// build or under an inactive parent. The object owns the returned probe.
Probe* AddProbe(GameObject& o, const std::string& name) {
    auto* p = o.AddComponent<Probe>();
    p->tagName = name;
    return p;
}

class LifecycleTest : public ::testing::Test {
protected:
    // Also drops what the previous test's world logged when it was destroyed after that test's
    // body.
    void SetUp() override { g_log.clear(); }
    World world;
};

}  // namespace

TEST_F(LifecycleTest, BuiltSceneAwakensEverythingBeforeAnyStartAndStartsBeforeUpdate) {
    Scene& s = world.scene();
    s.BeginBuild();
    GameObject& a = s.CreateObject("A");
    GameObject& b = s.CreateObject("B", &a.transform());
    AddProbe(a, "a");
    AddProbe(b, "b");
    EXPECT_TRUE(g_log.empty()) << "nothing runs while a scene is being built";
    s.EndBuild();
    world.time.fixedDeltaTime = 0.f;  // keep fixed steps out of this log
    world.Tick(1.f / 60);
    // Awake and OnEnable come as a pair for each object, parent before child, while Start, Update
    // and LateUpdate each go through all objects before the next begins. Two probes with five
    // hooks give ten entries.
    std::vector<std::string> expected = {"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable",
                                         "a.Start", "b.Start", "a.Update", "b.Update",
                                         "a.LateUpdate", "b.LateUpdate"};
    EXPECT_EQ(g_log, expected);
}

TEST_F(LifecycleTest, ExecutionOrderPutsOneTypeFirstWhateverTheSceneOrder) {
    GameObject& a = world.scene().CreateObject("A");
    // The ordinary probe comes first both in creation and in the scene, so only the declared order
    // can put the other one ahead.
    AddProbe(a, "late");
    auto* e = world.scene().CreateObject("B").AddComponent<Early>();
    e->tagName = "early";
    g_log.clear();
    world.time.fixedDeltaTime = 0.f;
    world.Tick(0.016f);
    // Guards the indexing below. The order holds within each phase: the early probe does not run
    // its Update before the late one's Start.
    ASSERT_GE(g_log.size(), 4u);
    EXPECT_EQ(g_log[0], "early.Start");
    EXPECT_EQ(g_log[1], "late.Start");
    EXPECT_EQ(g_log[2], "early.Update");
    EXPECT_EQ(g_log[3], "late.Update");
}

TEST_F(LifecycleTest, InactiveObjectDefersAwakeUntilFirstActivation) {
    GameObject& parent = world.scene().CreateObject("Stage");
    parent.SetActive(false);
    GameObject& child = world.scene().CreateObject("Child", &parent.transform());
    // The child's own flag is on, but its inactive parent holds back Awake, which is why the probe
    // has its name by the time the entry is logged.
    Probe* p = AddProbe(child, "c");
    EXPECT_FALSE(p->awoken());
    EXPECT_TRUE(g_log.empty());
    parent.SetActive(true);
    EXPECT_EQ(g_log, (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
    EXPECT_TRUE(child.activeInHierarchy());
    parent.SetActive(false);
    EXPECT_EQ(g_log.back(), "c.OnDisable");
    // Switching the parent off leaves the child's own flag alone; only the combined state in the
    // hierarchy changes.
    EXPECT_TRUE(child.activeSelf());
    EXPECT_FALSE(child.activeInHierarchy());
    g_log.clear();
    parent.SetActive(true);
    EXPECT_EQ(g_log, (std::vector<std::string>{"c.OnEnable"})) << "Awake runs once per lifetime";
}

TEST_F(LifecycleTest, DisabledComponentGetsAwakeButNoEnableOrUpdateUntilEnabled) {
    world.time.fixedDeltaTime = 0.f;
    GameObject& o = world.scene().CreateObject("O");
    // The build holds the hooks back until the component is disabled. Added outside a build, it
    // would have had its OnEnable inside AddComponent.
    world.scene().BeginBuild();
    Probe* p = AddProbe(o, "p");
    p->SetEnabled(false);
    world.scene().EndBuild();
    world.Tick(0.016f);
    EXPECT_EQ(g_log, (std::vector<std::string>{"p.Awake"}));
    g_log.clear();
    p->SetEnabled(true);
    world.Tick(0.016f);
    // Start waits for the first frame in which the component is enabled, although a whole frame
    // has already passed since Awake.
    EXPECT_EQ(g_log, (std::vector<std::string>{"p.OnEnable", "p.Start", "p.Update", "p.LateUpdate"}));
}

TEST_F(LifecycleTest, DestroyIsDeferredToTheEndOfTheFrame) {
    world.time.fixedDeltaTime = 0.f;
    GameObject& o = world.scene().CreateObject("O");
    AddProbe(o, "p");
    // Gets Start out of the way, so that the log below holds only the object's last frame.
    world.Tick(0.016f);
    g_log.clear();
    // Called between frames, so the end meant here is that of the next Tick: the probe still gets
    // one Update and LateUpdate before OnDisable and OnDestroy.
    Destroy(o);
    EXPECT_NE(world.scene().Find("O"), nullptr) << "still there until the frame ends";
    world.Tick(0.016f);
    EXPECT_EQ(g_log, (std::vector<std::string>{"p.Update", "p.LateUpdate", "p.OnDisable", "p.OnDestroy"}));
    EXPECT_EQ(world.scene().Find("O"), nullptr);
}

TEST_F(LifecycleTest, FixedStepsFollowScaledTime) {
    GameObject& o = world.scene().CreateObject("O");
    AddProbe(o, "p");
    auto fixedCount = [] {
        int n = 0;
        // The comparison binds tighter than +=, so each matching entry adds one.
        for (auto& l : g_log) n += l == "p.FixedUpdate";
        return n;
    };
    // Sixty frames of 1/60 s make one second, and 1 / 0.02 = 50 steps, fewer than one a frame.
    for (int i = 0; i < 60; ++i) world.Tick(1.f / 60);
    EXPECT_EQ(fixedCount(), 50) << "one second of 0.02 s steps";
    g_log.clear();
    world.time.timeScale = 0.f;
    for (int i = 0; i < 30; ++i) world.Tick(1.f / 60);
    EXPECT_EQ(fixedCount(), 0) << "a frozen clock runs no physics";
}

TEST_F(LifecycleTest, RestartedFixedStepsFallOnTheSameFramesWhateverFrameTheRestartCameOn) {
    GameObject& o = world.scene().CreateObject("O");
    AddProbe(o, "p");
    // Which of the next 12 frames of 1/60 s run a 0.02 s step, after a restart on frame `at`.
    auto stepFrames = [&](int at) {
        for (int i = 0; i < at; ++i) world.Tick(1.f / 60);
        // Drops the part of a step left over from earlier frames. Frame i then ends (i + 1) / 60 s
        // after the restart: frame 0 at 0.0167 s is too early for a step, frame 1 at 0.033 s runs
        // the first, and frame 6 at 0.117 s has none because the sixth is due at 0.12 s.
        world.RestartFixedSteps();
        EXPECT_DOUBLE_EQ(world.time.fixedTime, world.time.time) << "as if a step had just run";
        std::vector<int> frames;
        for (int i = 0; i < 12; ++i) {
            g_log.clear();
            world.Tick(1.f / 60);
            // A frame is listed once for each step it runs, so two steps in one frame would show
            // as a repeated number.
            for (auto& l : g_log)
                if (l == "p.FixedUpdate") frames.push_back(i);
        }
        return frames;
    };
    const std::vector<int> first = stepFrames(1);
    EXPECT_EQ(first, (std::vector<int>{1, 2, 3, 4, 5, 7, 8, 9, 10, 11})) << "10 steps in 12 frames, none at once";
    // The world goes on from call to call. Steps and frames line up every 0.1 s, that is every 6
    // frames, and each call ends after 12, so these restarts come 2 to 5 frames into that cycle,
    // each with a different remainder to drop.
    for (int at : {2, 3, 4, 5}) EXPECT_EQ(stepFrames(at), first) << "restarted after " << at << " more frames";
}

TEST_F(LifecycleTest, LookupsReturnActiveComponentsInSceneOrder) {
    Scene& s = world.scene();
    GameObject& r1 = s.CreateObject("R1");
    GameObject& r2 = s.CreateObject("R2");
    // Created last but placed under R1, so creation order and scene order differ and the lookup
    // has to follow the second.
    GameObject& c1 = s.CreateObject("C1", &r1.transform());
    AddProbe(r2, "r2");
    AddProbe(c1, "c1");
    Probe* off = AddProbe(r1, "r1");
    off->SetEnabled(false);
    c1.SetTag("PlayerStartPos");
    std::vector<Probe*> found;
    s.FindObjectsOfType<Probe>(found);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0]->tagName, "c1") << "depth first: R1's child before R2";
    EXPECT_EQ(found[1]->tagName, "r2");
    found.clear();
    s.FindObjectsOfType<Probe>(found, true);
    EXPECT_EQ(found.size(), 3u);
    EXPECT_EQ(s.FindWithTag("PlayerStartPos"), &c1);
    EXPECT_EQ(s.Find("/R1/C1"), &c1);
    EXPECT_EQ(s.Find("C1"), &c1);
    // C1 keeps its own active flag but becomes inactive through its parent, which is enough to
    // hide it from tag and plain name lookups.
    r1.SetActive(false);
    EXPECT_EQ(s.FindWithTag("PlayerStartPos"), nullptr);
    EXPECT_EQ(s.Find("C1"), nullptr) << "plain names find active objects only";
    EXPECT_EQ(s.Find("/R1/C1"), &c1) << "paths reach inactive objects";
    // The search begins with the object itself, and the true argument lets it return R1's probe
    // although both the probe and its object are off.
    EXPECT_EQ(r1.GetComponentInChildren<Probe>(true)->tagName, "r1");
}

TEST_F(LifecycleTest, SceneSwitchKeepsOnlyPersistentObjects) {
    GameObject& keep = world.scene().CreateObject("Keep");
    keep.DontDestroyOnLoad();
    world.scene().CreateObject("Gone");
    // The first function of a source prepares data and may be null, as here; the second fills the
    // scene that w.scene() returns at that point, which is already the new one.
    world.SetSceneSource({nullptr, [](World& w, const std::string&, const std::shared_ptr<void>&, std::string&) {
                              w.scene().CreateObject("Fresh");
                              return true;
                          }});
    world.LoadScene("Next");
    world.Tick(0.016f);
    EXPECT_NE(world.scene().Find("Keep"), nullptr);
    EXPECT_EQ(world.scene().Find("Gone"), nullptr);
    EXPECT_NE(world.scene().Find("Fresh"), nullptr);
    EXPECT_EQ(world.scene().name(), "Next");
}

TEST_F(LifecycleTest, SynchronousLoadsAreReadyAtTheEndOfTheRequestingFrame) {
    world.synchronousLoads = true;  // headless runs: the frame of the switch must not depend on threads
    world.SetSceneSource({[](const std::string&, std::string&) { return std::make_shared<int>(1); },
                          [](World& w, const std::string&, const std::shared_ptr<void>&, std::string&) {
                              w.scene().CreateObject("Loaded");
                              return true;
                          }});
    AsyncOperation& op = world.LoadSceneAsync("Game");
    // Holds a prepared load at 0.9 until the flag is set; the Tick after that makes the switch.
    op.allowSceneActivation = false;
    world.Tick(0.016f);
    EXPECT_FLOAT_EQ(op.progress(), 0.9f);
    op.allowSceneActivation = true;
    world.Tick(0.016f);
    EXPECT_TRUE(op.isDone());
}

TEST_F(LifecycleTest, AsyncLoadWaitsForActivation) {
    // The preparation runs on a worker thread, held there until the test lets it finish.
    std::promise<void> entered, release;
    // A shared_future can be copied, so the closure that captures it stays copyable, which a plain
    // future would prevent.
    std::shared_future<void> gate = release.get_future().share();
    world.SetSceneSource({[&entered, gate](const std::string&, std::string&) {
                              // A promise can be set only once, so a second run of the preparation
                              // would throw here.
                              entered.set_value();
                              gate.wait();
                              return std::make_shared<int>(7);
                          },
                          [](World& w, const std::string&, const std::shared_ptr<void>& p, std::string&) {
                              // The prepared 7 arrives as an untyped pointer and ends up in the
                              // object's name, so finding "Loaded7" proves that the worker's
                              // result reached this function.
                              w.scene().CreateObject("Loaded" + std::to_string(*static_cast<int*>(p.get())));
                              return true;
                          }});
    AsyncOperation& op = world.LoadSceneAsync("Game");
    op.allowSceneActivation = false;
    // Makes sure that the worker is inside the preparation before the frame runs; otherwise low
    // progress might only mean that it had not begun.
    entered.get_future().wait();
    world.Tick(0.016f);
    EXPECT_LT(op.progress(), 0.9f) << "frames go on while it prepares";
    // Must come before the Tick that waits for the worker, or that Tick would block on a gate that
    // only this thread can open.
    release.set_value();
    // The next frame waits for the worker's result.
    world.synchronousLoads = true;
    world.Tick(0.016f);
    EXPECT_FLOAT_EQ(op.progress(), 0.9f);
    // One more frame with activation still off shows that a finished preparation alone does not
    // switch the scene.
    world.Tick(0.016f);
    EXPECT_FALSE(op.isDone());
    EXPECT_EQ(world.scene().Find("Loaded7"), nullptr);
    op.allowSceneActivation = true;
    world.Tick(0.016f);
    EXPECT_TRUE(op.isDone());
    EXPECT_NE(world.scene().Find("Loaded7"), nullptr);
}

TEST_F(LifecycleTest, ASystemAddedDuringAPhaseJoinsAfterItSafely) {
    struct Late : Subsystem {
        int updates = 0;
        void OnPostUpdate() override { ++updates; }
    };
    struct Adder : Subsystem {
        World* w;
        explicit Adder(World& world) : w(&world) {}
        // Adds to the world's systems while the world is going through them, which must not upset
        // that pass.
        void OnPreUpdate() override {
            // Many systems are created on first use, possibly from inside another system's phase.
            for (int i = 0; i < 64 && !w->GetSubsystem<Late>(); ++i) w->AddSubsystem<Late>();
        }
    };
    world.AddSubsystem<Adder>(world);
    world.Tick(0.016f);
    Late* late = world.GetSubsystem<Late>();
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->updates, 1) << "joins at the next phase of the same frame";
    // Adder now finds a Late and adds no more, so the count rises by one.
    world.Tick(0.016f);
    EXPECT_EQ(late->updates, 2);
}
