// Each invariant check of the engine fires, with its message, when a caller breaks it. This
// program links core and tweens built with the checks on (STEPBACK_CHECKS=1), whatever the build
// type, so the checks are proven in release runs of the suite too.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/Check.h"
#include "engine/core/World.h"
#include "engine/tween/Tween.h"

// Without the checks the broken calls below would simply run on and every death test would report
// a missing death, so a wrong build setting is stopped here, at compile time.
static_assert(STEPBACK_CHECKS == 1, "this program must be built with the checks on");

using namespace engine;

namespace {

// Lets a test run its own code from inside a lifecycle hook. The closures are set after
// AddComponent returns, which is early enough because none of these three hooks runs before the
// next Tick or the object's destruction. Each hook tests its closure first, since calling an empty
// std::function throws.
struct Waiter : Component {
    // The tests that start a routine on this wait never tick its world, so the half second does
    // not run out and the routine is still waiting when its handle is tested.
    WaitForSeconds m_wait{0.5f};
    std::function<void()> onUpdate, onStart, onDestroy;
    // The coroutine body reads m_wait through the component, so the Waiter has to outlive any
    // routine made from it.
    Routine Wait() { co_await m_wait; }
    void Start() override { if (onStart) onStart(); }
    void Update() override { if (onUpdate) onUpdate(); }
    void OnDestroy() override { if (onDestroy) onDestroy(); }
};

class Invariants : public ::testing::Test {
protected:
    // In this style each EXPECT_DEATH starts the test program anew and runs the test again up to
    // that statement in the child process. The setup before a statement must therefore be
    // repeatable, and what the statement does leaves the parent's objects unchanged.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// ---- tweens ----------------------------------------------------------------------------------

struct StaleTweenCase {
    const char* call;
    std::function<void(Tween&)> configure;
};

// Every configuring call is tried on three handles that have no live tween behind them: one
// killed, one that ran to its end and one default-constructed.
TEST_F(Invariants, ConfiguringAKilledOrFinishedTweenStops) {
    const StaleTweenCase cases[] = {
        {"SetEase", [](Tween& t) { t.SetEase(Ease::Linear); }},
        {"SetDelay", [](Tween& t) { t.SetDelay(1.f); }},
        {"SetLoops", [](Tween& t) { t.SetLoops(2); }},
        {"SetUpdate", [](Tween& t) { t.SetUpdate(true); }},
        {"SetRelative", [](Tween& t) { t.SetRelative(); }},
        {"SetAutoKill", [](Tween& t) { t.SetAutoKill(false); }},
        {"SetTarget", [](Tween& t) { t.SetTarget(&t); }},
        {"From", [](Tween& t) { t.From(); }},
        {"OnStart", [](Tween& t) { t.OnStart([] {}); }},
        {"OnUpdate", [](Tween& t) { t.OnUpdate([] {}); }},
        {"OnStepComplete", [](Tween& t) { t.OnStepComplete([] {}); }},
        {"OnComplete", [](Tween& t) { t.OnComplete([] {}); }},
        {"OnKill", [](Tween& t) { t.OnKill([] {}); }},
    };
    World world;
    Transform& tf = world.scene().CreateObject("Mover").transform();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        Tween killed = DOLocalMoveX(tf, 1.f, 1.f);
        killed.Kill();
        // The expected text is a regular expression that may match anywhere in the child's error
        // output. The "invariant broken: " prefix is matched only here; the other statements look
        // for the check's own words.
        EXPECT_DEATH(c.configure(killed), "invariant broken: a tween is configured only while it is alive");
        // A duration of zero lets the single 0.1 s Tick finish the tween. The assertion after it
        // matters: were the tween still active, configuring it would be allowed and the death test
        // would fail for a misleading reason.
        Tween finished = DOLocalMoveX(tf, 1.f, 0.f);
        world.Tick(0.1f);
        ASSERT_FALSE(finished.IsActive());
        EXPECT_DEATH(c.configure(finished), "a tween is configured only while it is alive");
        Tween empty;
        EXPECT_DEATH(c.configure(empty), "a tween is configured only while it is alive");
    }
}

TEST_F(Invariants, DeadHandlesStayHarmlessForQueriesAndPlayback) {
    // A tween may end at any frame: asking, killing and completing never trips a check.
    World world;
    Transform& tf = world.scene().CreateObject("Mover").transform();
    Tween t = DOLocalMoveX(tf, 1.f, 1.f);
    t.Kill();
    EXPECT_FALSE(t.IsActive());
    EXPECT_FALSE(t.IsPlaying());
    t.Kill(true);
    t.Complete();
    t.Pause();
    t.Play();
    t.Restart();
    t.Goto(0.5f);
    // Goto asked for 0.5 s and the tween was heading for x = 1, so zero elapsed time and an x of 0
    // show that none of the calls above reached the transform.
    EXPECT_EQ(t.Elapsed(), 0.f);
    EXPECT_EQ(tf.localPosition().x, 0.f);
}

// Two faults are kept apart: first a dead sequence is given live tweens, then a live sequence is
// given dead ones, so each message can have only one cause. The tweens written inside the death
// statements are created only in the child process.
TEST_F(Invariants, BuildingADeadSequenceOrAddingADeadTweenStops) {
    World world;
    Transform& tf = world.scene().CreateObject("Mover").transform();
    Sequence dead = DOSequence();
    dead.Kill();
    EXPECT_DEATH(dead.Append(DOLocalMoveX(tf, 1.f, 1.f)), "a sequence is built only while it is alive");
    EXPECT_DEATH(dead.Join(DOLocalMoveX(tf, 1.f, 1.f)), "a sequence is built only while it is alive");
    EXPECT_DEATH(dead.Insert(0.5f, DOLocalMoveX(tf, 1.f, 1.f)), "a sequence is built only while it is alive");
    EXPECT_DEATH(dead.AppendInterval(1.f), "a sequence is built only while it is alive");
    EXPECT_DEATH(dead.PrependInterval(1.f), "a sequence is built only while it is alive");
    EXPECT_DEATH(dead.AppendCallback([] {}), "a sequence is built only while it is alive");
    EXPECT_DEATH(dead.InsertCallback(0.f, [] {}), "a sequence is built only while it is alive");

    Sequence live = DOSequence();
    Tween gone = DOLocalMoveX(tf, 1.f, 1.f);
    gone.Kill();
    EXPECT_DEATH(live.Append(gone), "a sequence takes only live tweens");
    EXPECT_DEATH(live.Join(Tween()), "a sequence takes only live tweens");
    live.Append(DOLocalMoveX(tf, 1.f, 1.f));  // the sound path still works
    // The refused Append and Join ran in child processes, so the parent's sequence holds just the
    // one tween and lasts 0 + 1 = 1 s.
    EXPECT_FLOAT_EQ(live.Duration(), 1.f);
}

// ---- routines --------------------------------------------------------------------------------

TEST_F(Invariants, RoutineHandlesFromAnotherWorldStop) {
    // The handle is valid and its routine is running, as the assertion confirms, so the deaths
    // below come only from using it with the wrong world.
    World other;
    Waiter* w = other.scene().CreateObject("A").AddComponent<Waiter>();
    Coroutine foreign = w->StartCoroutine(w->Wait());
    ASSERT_TRUE(other.routines().IsRunning(foreign));

    World here;  // no routine started yet: the id was never handed out here
    EXPECT_DEATH(here.routines().Stop(foreign), "a routine handle is used only with the world that started it");
    EXPECT_DEATH((void)here.routines().IsRunning(foreign), "used only with the world that started it");
    // A handle made by hand, with 7 in the upper 32 bits and 1 in the lower, is refused as well.
    // The 7 is widened to 64 bits before the shift, because shifting a 32-bit int by 32 is
    // undefined.
    EXPECT_DEATH(here.routines().Stop(Coroutine{(std::uint64_t(7) << 32) | 1}), "used only with the world");

    // A stale handle of this world is fine: its routine ended or was stopped.
    Waiter* mine = here.scene().CreateObject("B").AddComponent<Waiter>();
    Coroutine h = mine->StartCoroutine(mine->Wait());
    // The copy leaves a handle to ask about, whatever StopCoroutine does to h itself. Asking about
    // it and stopping it a second time must both pass quietly.
    Coroutine copy = h;
    mine->StopCoroutine(h);
    EXPECT_FALSE(here.routines().IsRunning(copy));
    here.routines().Stop(copy);
}

TEST_F(Invariants, StartingAnEmptyRoutineStops) {
    World world;
    Waiter* w = world.scene().CreateObject("A").AddComponent<Waiter>();
    Routine r = w->Wait();
    // The move leaves r empty, so starting r is the broken call. Starting taken afterwards
    // succeeds, which shows that the routine itself was good and only the emptied handle was at
    // fault.
    Routine taken = std::move(r);
    EXPECT_DEATH(w->StartCoroutine(std::move(r)), "a routine is started once");
    EXPECT_TRUE(bool(w->StartCoroutine(std::move(taken))));
}

TEST_F(Invariants, AWaitOutsideTheSchedulerStops) {
    World world;
    Waiter* w = world.scene().CreateObject("A").AddComponent<Waiter>();
    // Resumed by hand instead of by StartCoroutine: the wait has no routine entry to suspend.
    EXPECT_DEATH(
        {
            Routine r = w->Wait();
            Routine::Handle h = r.Release();
            h.resume();
        },
        "a wait is awaited only by a routine its world runs");
}

// ---- objects and links -----------------------------------------------------------------------

struct LinkCase {
    const char* name;
    // Used as the regular expression for the death test, so wording changed in the engine has to
    // be changed here too.
    const char* message;
    // Runs in OnDestroy of a component of `dying`, while its object goes.
    std::function<void(Scene&, GameObject& dying, GameObject& other)> link;
};

// Each link is made from OnDestroy, when the object is already going but references to it still
// work. Destroy only marks the object, so the hook must be set before the Tick that carries the
// destruction out. Re-parenting is tried in both directions, with the dying object as parent and
// as child.
TEST_F(Invariants, LinksToAnObjectBeingDestroyedStop) {
    const LinkCase cases[] = {
        {"a component added to it", "components are added only to an object that is not destroyed",
         [](Scene&, GameObject& dying, GameObject&) { dying.AddComponent<Waiter>(); }},
        {"a child created under it", "an object is created only under a parent that is not destroyed",
         [](Scene& s, GameObject& dying, GameObject&) { s.CreateObject("Child", &dying.transform()); }},
        {"another object moved under it", "a transform is re-parented only between objects that are not destroyed",
         [](Scene&, GameObject& dying, GameObject& other) { other.transform().SetParent(&dying.transform()); }},
        {"it moved under another object", "a transform is re-parented only between objects that are not destroyed",
         [](Scene&, GameObject& dying, GameObject& other) { dying.transform().SetParent(&other.transform()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DEATH(
            {
                World world;
                Scene& scene = world.scene();
                GameObject& dying = scene.CreateObject("Dying");
                GameObject& other = scene.CreateObject("Other");
                Waiter* w = dying.AddComponent<Waiter>();
                w->onDestroy = [&] { c.link(scene, dying, other); };
                Destroy(dying);
                world.Tick(0.016f);
            },
            c.message);
    }
}

// No Destroy or Tick is needed: the world ends at the closing brace of the statement, and A's
// OnDestroy runs while the scene is going down. The hook uses the reference taken earlier instead
// of asking the world for its scene.
TEST_F(Invariants, CreatingDuringSceneTeardownStops) {
    EXPECT_DEATH(
        {
            World world;
            Scene& scene = world.scene();  // the world lets go of it before it is torn down
            Waiter* w = scene.CreateObject("A").AddComponent<Waiter>();
            w->onDestroy = [&] { scene.CreateObject("Late"); };
        },
        "no object is created while its scene is torn down");
}

// ---- the frame -------------------------------------------------------------------------------

struct FrameCase {
    const char* name;
    const char* message;
    std::function<void(World&, Waiter&)> inUpdate;
};

// Start and the first Update fall in the same frame, so one Tick is enough to reach the broken
// call. The world is built inside the statement, giving each case a fresh one.
TEST_F(Invariants, FrameOrderViolationsStop) {
    const FrameCase cases[] = {
        {"DestroyImmediate of itself in Update", "DestroyImmediate is not called while the scene walks its components",
         [](World& w, Waiter& self) { w.scene().DestroyImmediate(self.gameObject()); }},
        {"DestroyImmediate of another in Update", "DestroyImmediate is not called while the scene walks its components",
         [](World& w, Waiter&) { w.scene().DestroyImmediate(*w.scene().Find("Other")); }},
        {"Tick inside Tick", "a world's frame does not run inside its own frame",
         [](World& w, Waiter&) { w.Tick(0.016f); }},
        {"LoadSceneNow from a hook", "a scene is switched now only outside a frame",
         [](World& w, Waiter&) { w.LoadSceneNow("Anything"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DEATH(
            {
                World world;
                world.scene().CreateObject("Other");
                Waiter* self = world.scene().CreateObject("Self").AddComponent<Waiter>();
                self->onUpdate = [&] { c.inUpdate(world, *self); };
                world.Tick(0.016f);
            },
            c.message);
    }
}

// Start is walked like Update, so removing an object at once is refused there too.
TEST_F(Invariants, DestroyImmediateInStartStops) {
    EXPECT_DEATH(
        {
            World world;
            Waiter* self = world.scene().CreateObject("Self").AddComponent<Waiter>();
            self->onStart = [&] { world.scene().DestroyImmediate(self->gameObject()); };
            world.Tick(0.016f);
        },
        "DestroyImmediate is not called while the scene walks its components");
}

TEST_F(Invariants, TheSoundFormsPassEveryCheck) {
    // Destroy in a hook, re-parenting a live object, DestroyImmediate between frames.
    World world;
    Scene& scene = world.scene();
    Waiter* self = scene.CreateObject("Self").AddComponent<Waiter>();
    GameObject& other = scene.CreateObject("Other");
    // Destroy is allowed here because it only marks the object; the component stays valid for the
    // rest of the hook. After the Tick, self dangles and must not be used.
    self->onUpdate = [&] {
        Destroy(self->gameObject());
        other.transform().SetParent(nullptr);
    };
    world.Tick(0.016f);
    // A path lookup also finds inactive objects, so null means that the object is gone and not
    // merely switched off.
    EXPECT_EQ(scene.Find("/Self"), nullptr);
    scene.DestroyImmediate(other);
    EXPECT_EQ(scene.objectCount(), 0u);
}

}  // namespace
