/*
 * Runs an Animator inside a real World and checks what each tick does to states, triggers, poses
 * and events. A test builds a controller over clips in the shared library, hands it over with Use,
 * sets parameters and then ticks; transitions are decided in the tick, not when a parameter is
 * set. The clips move a child called Body, and their events call methods on the EventLog next to
 * the Animator. Many expected values rely on a state entered during a tick starting at time 0,
 * with none of that tick's time spent in it.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/anim/AnimationLibrary.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/World.h"
#include "engine/platform/Log.h"

using namespace engine;

namespace {

// Receives clip events. They are matched by the method names given in Reflect, so a handler
// missing there could not be found by name. Hide switches off its own object while events are
// still being sent, which is the case one test needs.
struct EventLog : Component {
    static void Reflect(TypeBuilder<EventLog>& t) {
        t.Method("Ping", &EventLog::Ping).Method("Hide", &EventLog::Hide);
    }
    int pings = 0;
    int hides = 0;
    void Ping() { ++pings; }
    void Hide() {
        ++hides;
        gameObject().SetActive(false);
    }
};

// Clips the tests own, registered once under names of their own.
void AddTestClips() {
    // The fixture is constructed anew for each test but the library lives as long as the process,
    // so the clips are added on the first call and skipped afterwards.
    static bool added = false;
    if (added) return;
    added = true;
    AnimationLibrary& lib = AnimationLibrary::Get();
    AnimationClip ramp("Test.RampX", 1.f, true);
    // Rises by 1 over 1 s, so within a pass x equals the state time in seconds.
    ramp.AddCurve("Body", "localPosition.x", {{0.f, 0.f}, {1.f, 1.f}}, Interpolation::Linear);
    lib.Add(std::move(ramp));
    AnimationClip once("Test.RiseY", 0.5f, false);
    // Rises by 1 over 0.5 s, so y is twice the state time.
    once.AddCurve("Body", "localPosition.y", {{0.f, 0.f}, {0.5f, 1.f}}, Interpolation::Linear);
    lib.Add(std::move(once));
}

class AnimatorTest : public ::testing::Test {
protected:
    AnimatorTest() {
        AddTestClips();
        world.time.fixedDeltaTime = 0.f;
        // Far above the longest frame used here, 2 s, so a long tick is not cut short and the
        // expected times can be added up from the tick lengths.
        world.time.maximumDeltaTime = 100.f;
        hero = &world.scene().CreateObject("Hero");
        // Clip paths start at the Animator's own object, so "Body" has to be a child of Hero.
        body = &world.scene().CreateObject("Body", &hero->transform()).transform();
        events = hero->AddComponent<EventLog>();
        anim = hero->AddComponent<Animator>();
    }

    // Idle (a looping ramp of Body x) --"Jump" from any--> Jump (Body y rises over 0.5 s, once)
    // --at its end--> Rest (no clip) --"Back"--> Idle.
    void UseJumpController() {
        auto c = std::make_unique<AnimatorController>("Jumper");
        c->AddState("Idle", "Test.RampX").AddState("Jump", "Test.RiseY").AddState("Rest", "");
        // The arguments are from, to and trigger: the first "Jump" is the state, the second the
        // trigger.
        c->AddTriggerTransition("*", "Jump", "Jump");
        c->AddExitTransition("Jump", "Rest");
        c->AddTriggerTransition("Rest", "Idle", "Back");
        Use(std::move(c));
    }
    // SetController takes a raw pointer, so the fixture keeps the controller it points to.
    void Use(std::unique_ptr<AnimatorController> c) {
        controller = std::move(c);
        anim->SetController(controller.get());
    }

    World world;
    GameObject* hero = nullptr;
    Transform* body = nullptr;
    EventLog* events = nullptr;
    Animator* anim = nullptr;
    std::unique_ptr<AnimatorController> controller;
};

}  // namespace

TEST_F(AnimatorTest, TriggerSwitchesStateAndIsUsedUp) {
    UseJumpController();
    // No tick has run yet: setting the controller enters the default state at once, which is the
    // first one added when none is named.
    EXPECT_EQ(anim->currentStateName(), "Idle");
    anim->SetTrigger("Jump");
    EXPECT_TRUE(anim->GetTrigger("Jump"));
    world.Tick(0.1f);
    EXPECT_EQ(anim->currentStateName(), "Jump");
    EXPECT_FALSE(anim->GetTrigger("Jump")) << "the transition used the trigger";
    EXPECT_FLOAT_EQ(body->localPosition().y, 0.f) << "the new state is posed at its start";
    // The tick that made the switch left Jump at time 0, so 0.25 s is half of its 0.5 s and y is
    // 0.5.
    world.Tick(0.25f);
    EXPECT_NEAR(body->localPosition().y, 0.5f, 1e-5f);
}

TEST_F(AnimatorTest, TriggerStaysSetUntilATransitionCanUseIt) {
    UseJumpController();
    anim->SetTrigger("Back");  // only Rest leaves on "Back"
    for (int i = 0; i < 5; ++i) world.Tick(0.1f);
    EXPECT_EQ(anim->currentStateName(), "Idle");
    EXPECT_TRUE(anim->GetTrigger("Back"));

    anim->SetTrigger("Jump");
    world.Tick(0.1f);
    EXPECT_EQ(anim->currentStateName(), "Jump");
    // Jump reaches its 0.5 s end and leaves for Rest. The waiting "Back" could lead on to Idle,
    // but a tick takes one transition, so it is used in the next.
    world.Tick(0.5f);
    EXPECT_EQ(anim->currentStateName(), "Rest");
    EXPECT_TRUE(anim->GetTrigger("Back"));
    world.Tick(0.1f);
    EXPECT_EQ(anim->currentStateName(), "Idle");
    EXPECT_FALSE(anim->GetTrigger("Back"));
}

TEST_F(AnimatorTest, AnyStateTransitionRestartsTheCurrentStateOnlyWhenAllowed) {
    for (bool toSelf : {false, true}) {
        auto c = std::make_unique<AnimatorController>("Again");
        c->AddState("Idle", "").AddState("Jump", "Test.RiseY");
        // The last argument says whether the transition may enter the state it is already in.
        c->AddTriggerTransition("*", "Jump", "Jump", toSelf);
        Use(std::move(c));
        anim->SetTrigger("Jump");
        world.Tick(0.1f);
        world.Tick(0.2f);
        anim->SetTrigger("Jump");
        world.Tick(0.1f);
        EXPECT_EQ(anim->currentStateName(), "Jump");
        // The first tick enters Jump at 0. Without a restart the next two add 0.2 and 0.1, giving
        // 0.3, and the second trigger stays set because nothing used it.
        EXPECT_NEAR(anim->stateTime(), toSelf ? 0.f : 0.3f, 1e-5f) << "to self " << toSelf;
        EXPECT_EQ(anim->GetTrigger("Jump"), !toSelf) << "to self " << toSelf;
    }
}

TEST_F(AnimatorTest, ResetTriggerCancelsIt) {
    UseJumpController();
    anim->SetTrigger("Jump");
    anim->ResetTrigger("Jump");
    world.Tick(0.1f);
    EXPECT_EQ(anim->currentStateName(), "Idle");
}

TEST_F(AnimatorTest, ExitTimeLeavesAtTheClipEndAndRestoresWhatTheNextStateLeavesAlone) {
    UseJumpController();
    body->SetLocalPosition(Vec3(0.f, 0.f, 3.f));
    world.Tick(0.4f);
    EXPECT_NEAR(body->localPosition().x, 0.4f, 1e-5f);
    anim->SetTrigger("Jump");
    world.Tick(0.1f);
    EXPECT_FLOAT_EQ(body->localPosition().x, 0.f) << "Jump does not animate x: back to its rest value";
    world.Tick(0.3f);
    EXPECT_EQ(anim->currentStateName(), "Jump");
    // 0.3 s of a 0.5 s clip is 0.6. The next 0.25 s goes past the end and the state changes to
    // Rest.
    EXPECT_NEAR(anim->normalizedTime(), 0.6f, 1e-5f);
    world.Tick(0.25f);
    EXPECT_EQ(anim->currentStateName(), "Rest");
    EXPECT_EQ(body->localPosition(), Vec3(0.f, 0.f, 3.f)) << "an axis no clip animates keeps its value";
}

TEST_F(AnimatorTest, LoopingClipWraps) {
    UseJumpController();
    world.Tick(0.5f);
    world.Tick(0.5f);
    world.Tick(0.25f);
    // The total is 1.25 s: the pose is taken from the part after the whole pass, while
    // normalizedTime goes on counting passes.
    EXPECT_NEAR(body->localPosition().x, 0.25f, 1e-5f);
    EXPECT_NEAR(anim->normalizedTime(), 1.25f, 1e-5f);
}

TEST_F(AnimatorTest, EventsFireOncePerPassEvenWhenAFrameJumpsOverThem) {
    struct Case {
        const char* what;
        bool loop;
        float length;
        float eventTime;
        std::vector<float> frames;
        int expected;
    };
    // Expected counts follow from the times crossed. With a 0.1 s loop and the event at 0.05, a
    // 0.36 s frame passes 0.05, 0.15, 0.25 and 0.35: four calls; going on to 0.48 adds 0.45. An
    // event at 0 fires at 0, 0.1 and 0.2 within 0.25 s, but one at the end fires at 0.1 and 0.2
    // only. A clip that does not loop fires its end event once, even when more frames follow.
    const Case cases[] = {
        {"one frame over three loops", true, 0.1f, 0.05f, {0.36f}, 4},
        {"then smaller frames", true, 0.1f, 0.05f, {0.36f, 0.02f, 0.1f}, 5},
        {"many small frames", true, 0.1f, 0.05f, std::vector<float>(30, 0.01f), 3},
        {"at the start of every pass", true, 0.1f, 0.f, {0.25f}, 3},
        {"at the end of every pass", true, 0.1f, 0.1f, {0.25f}, 2},
        {"at the end of a clip that does not loop", false, 0.5f, 0.5f, {0.2f, 0.2f, 0.2f, 0.2f}, 1},
        {"jumped over in a clip that does not loop", false, 0.5f, 0.25f, {2.f}, 1},
    };
    int n = 0;
    for (const Case& c : cases) {
        // The library is shared, so each case registers its clip under its own name.
        const std::string clipName = "Test.Event" + std::to_string(n++);
        AnimationClip clip(clipName, c.length, c.loop);
        clip.AddEvent(c.eventTime, "Ping");
        AnimationLibrary::Get().Add(std::move(clip));
        auto ctrl = std::make_unique<AnimatorController>("Events");
        ctrl->AddState("Only", clipName);
        Use(std::move(ctrl));
        // The cases share one EventLog. Clearing it after Use means that just the calls made by
        // the ticks below are counted.
        events->pings = 0;
        for (float dt : c.frames) world.Tick(dt);
        EXPECT_EQ(events->pings, c.expected) << c.what;
    }
}

TEST_F(AnimatorTest, AnEventThatHidesTheObjectEndsThePass) {
    AnimationClip clip("Test.Hide", 1.f, false);
    clip.AddEvent(0.2f, "Hide").AddEvent(0.4f, "Ping");
    AnimationLibrary::Get().Add(std::move(clip));
    auto ctrl = std::make_unique<AnimatorController>("Hider");
    ctrl->AddState("Only", "Test.Hide");
    Use(std::move(ctrl));
    // One frame covers both events, at 0.2 and 0.4, so the second is already due when the first
    // hides the object.
    world.Tick(0.5f);
    EXPECT_EQ(events->hides, 1);
    EXPECT_EQ(events->pings, 0) << "no event after the object went inactive";
    EXPECT_FALSE(hero->activeSelf());
}

TEST_F(AnimatorTest, CurvesDriveChildPathsAndSkipMissingParts) {
    Transform& head = world.scene().CreateObject("Head", body).transform();
    GameObject& glow = world.scene().CreateObject("Glow", &head);
    body->SetLocalPosition(Vec3(0.f, 0.f, 7.f));
    AnimationClip clip("Test.Rig", 1.f, false);
    clip.AddVectorCurve("Body", "localScale", {{0.f, Vec3(1.f)}, {1.f, Vec3(3.f, 2.f, 1.f)}}, Interpolation::Linear);
    clip.AddCurve("Body", "localPosition.x", {{0.f, 0.f}, {1.f, 2.f}}, Interpolation::Linear);
    clip.AddCurve("Body/Head", "localEulerAngles.y", {{0.f, 0.f}, {1.f, 90.f}}, Interpolation::Linear);
    clip.AddCurve("Body/Head/Glow", "active", {{0.f, 0.f}, {0.5f, 1.f}}, Interpolation::Step);
    // No object has this path. The curve must be skipped without stopping the others.
    clip.AddCurve("Tail/Tip", "localPosition.x", {{0.f, 5.f}}, Interpolation::Linear);
    AnimationLibrary::Get().Add(std::move(clip));
    auto ctrl = std::make_unique<AnimatorController>("Rig");
    // Still has no clip, so entering it shows what is put back once nothing is animated.
    ctrl->AddState("Pose", "Test.Rig").AddState("Still", "");
    ctrl->AddTriggerTransition("*", "Still", "Stop");
    Use(std::move(ctrl));

    // A quarter of the way: scale x is 1 + 0.25 * 2 = 1.5, scale y is 1 + 0.25 * 1 = 1.25, and the
    // head turns 0.25 * 90 = 22.5 degrees.
    world.Tick(0.25f);
    EXPECT_NEAR(body->localScale().x, 1.5f, 1e-5f);
    EXPECT_NEAR(body->localScale().y, 1.25f, 1e-5f);
    EXPECT_NEAR(body->localPosition().x, 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(body->localPosition().z, 7.f) << "the axes a clip leaves alone keep their values";
    EXPECT_NEAR(head.localEulerAngles().y, 22.5f, 1e-3f);
    EXPECT_FALSE(glow.activeSelf());
    // Brings the time to 0.6, past the step key at 0.5 that switches Glow on.
    world.Tick(0.35f);
    EXPECT_TRUE(glow.activeSelf());

    anim->Play("Pose", 0.25f);  // back into the part where Glow is off
    // A tick of zero length applies the pose at 0.25 without moving time on.
    world.Tick(0.f);
    EXPECT_FALSE(glow.activeSelf());
    anim->SetTrigger("Stop");
    world.Tick(0.01f);
    EXPECT_EQ(anim->currentStateName(), "Still");
    EXPECT_TRUE(glow.activeSelf()) << "leaving the state puts the object's activity back";
    EXPECT_EQ(body->localScale(), Vec3(1.f));
}

TEST_F(AnimatorTest, RunsOnScaledTimeUnlessToldOtherwise) {
    UseJumpController();
    world.time.timeScale = 0.f;
    world.Tick(0.5f);
    EXPECT_EQ(anim->stateTime(), 0.f);
    // With the time scale still 0, the real 0.1 s now counts, and speed still applies: 0.1 * 2 =
    // 0.2.
    anim->unscaledTime = true;
    anim->speed = 2.f;
    world.Tick(0.1f);
    EXPECT_NEAR(anim->stateTime(), 0.2f, 1e-5f);
}

TEST_F(AnimatorTest, ReEnablingStartsOverFromTheDefaultState) {
    UseJumpController();
    anim->SetTrigger("Jump");
    world.Tick(0.1f);
    // Left set on purpose: Jump has no use for "Back", so it is still waiting when the object is
    // switched off.
    anim->SetTrigger("Back");
    hero->SetActive(false);
    hero->SetActive(true);
    // Checked before a tick, so enabling itself returns to Idle and clears the trigger.
    EXPECT_EQ(anim->currentStateName(), "Idle");
    EXPECT_FALSE(anim->GetTrigger("Back"));
    world.Tick(0.1f);
    EXPECT_EQ(anim->currentStateName(), "Idle");
}

TEST_F(AnimatorTest, UnknownNamesAreWarnedAboutOnceAndIgnored) {
    UseJumpController();
    log::Capture capture;
    anim->SetTrigger("Jmp");
    anim->SetTrigger("Jmp");
    anim->Play("Flying");
    anim->SetBool("Jump", true);  // a trigger, not a bool
    world.Tick(0.1f);
    // Had SetBool set the trigger of that name, the tick would have moved to Jump.
    EXPECT_EQ(anim->currentStateName(), "Idle");
    int jmp = 0;
    // Adds 1 for each line that quotes the name; two calls must leave one line.
    for (auto& l : capture.Lines()) jmp += l.text.find("\"Jmp\"") != std::string::npos;
    EXPECT_EQ(jmp, 1);
    EXPECT_TRUE(capture.Contains(log::Level::Warning, "/Hero"));
    EXPECT_TRUE(capture.Contains(log::Level::Warning, "no state \"Flying\""));
    EXPECT_TRUE(capture.Contains(log::Level::Warning, "no bool \"Jump\""));
}

TEST_F(AnimatorTest, ConditionsOnBoolsFloatsAndIntegers) {
    auto c = std::make_unique<AnimatorController>("Params");
    // Grounded starts true and Lives at 3, so neither of the transitions from any state can fire
    // before the test changes them.
    c->AddParameter("Grounded", AnimatorParameterType::Bool, 1.f)
        .AddParameter("Speed", AnimatorParameterType::Float)
        .AddParameter("Lives", AnimatorParameterType::Int, 3.f);
    c->AddState("Idle", "").AddState("Run", "").AddState("Fall", "").AddState("Over", "");
    // States and parameters are given by the order they were added: 0 to 1 is Idle to Run, and
    // parameter 1 is Speed. A from of -1 means any state.
    c->AddTransition({0, 1, {{1, AnimatorConditionMode::Greater, 0.5f}}, std::nullopt, false});
    c->AddTransition({-1, 2, {{0, AnimatorConditionMode::IfNot, 0.f}}, std::nullopt, false});
    c->AddTransition({-1, 3, {{2, AnimatorConditionMode::Equals, 0.f}}, std::nullopt, false});
    Use(std::move(c));
    anim->SetFloat("Speed", 0.5f);
    world.Tick(0.1f);
    EXPECT_EQ(anim->currentStateName(), "Idle") << "0.5 is not greater than 0.5";
    anim->SetFloat("Speed", 0.6f);
    world.Tick(0.1f);
    EXPECT_EQ(anim->currentStateName(), "Run");
    anim->SetBool("Grounded", false);
    world.Tick(0.1f);
    EXPECT_EQ(anim->currentStateName(), "Fall");
    EXPECT_FALSE(anim->GetBool("Grounded")) << "bools are not used up";
    // Grounded is true again, so its transition to Fall no longer applies, and Lives at 0 now
    // matches the Equals condition that leads to Over.
    anim->SetBool("Grounded", true);
    anim->SetInteger("Lives", 0);
    world.Tick(0.1f);
    EXPECT_EQ(anim->currentStateName(), "Over");
    EXPECT_EQ(anim->GetInteger("Lives"), 0);
}
