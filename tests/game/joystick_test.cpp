// The steering stick (centring under the finger, dead zone, rim, release, test-stage look, no
// canvas, start order) and the simple second stick.
#include <gtest/gtest.h>

#include <cmath>

#include "GameTestWorld.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "flow/InGameManager.h"
#include "player/JoyStickManager.h"
#include "player/Joystick.h"
#include "player/PlayerManager.h"
#include "services/RemoteSetter.h"

using engine::Vec2;
using engine::Vec3;

namespace {

// Feeds scripted presses, drags and releases into a game world and checks what the steering stick
// and the simple second stick make of them. The fixture tests play on the loaded stage in its
// start state, and each input is followed by a Tick before its effect is read. The tests outside
// the fixture build small scenes by hand, and some call the stick's handlers directly. Expected
// values follow one rule for both sticks: the offset from the centre, cut off at the radius.
class StickTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(w.LoadStage());
        ASSERT_TRUE(w.RunToStart());
    }
    // Drops the z value. The result is compared directly with pointer positions, so it relies on
    // the stage's canvas using screen coordinates.
    Vec2 StickCentre() { return Vec2(w.joystick().transform().position()); }
    Vec2 Handle() { return w.joystick().handle->anchoredPosition(); }
    engine::GameObject& Arrow() { return w.Obj("/Player/Arrow"); }
    GameTestWorld w;
};

}  // namespace

TEST_F(StickTest, PressCentresTheStickUnderTheFingerSoTheFirstInputIsZero) {
    w.Press(Vec2(120.f, 200.f));
    w.Tick();
    EXPECT_EQ(StickCentre(), Vec2(120.f, 200.f));
    EXPECT_EQ(w.joystick().Horizontal(), 0.f);
    EXPECT_EQ(w.joystick().Vertical(), 0.f);
    EXPECT_TRUE(Arrow().activeSelf()) << "the arrow shows while touched";
}

TEST_F(StickTest, DragInsideTheDeadZoneGivesNoInputAndStartsNoWalk) {
    w.joystick().SetDeadZone(-0.2f);  // stored as its absolute value
    w.Press(Vec2(270.f, 300.f));
    w.Tick();
    // 15 pixels on a radius of 100 is an input of 0.15, below the dead zone of 0.2. Were the
    // negative sign kept, this drag would count as input.
    w.Move(Vec2(270.f, 315.f));
    w.Tick(3);
    EXPECT_EQ(w.joystick().Horizontal(), 0.f);
    EXPECT_EQ(w.joystick().Vertical(), 0.f);
    EXPECT_EQ(Handle(), Vec2(0.f));
    EXPECT_FALSE(w.player().m_isMouseDown);
}

TEST_F(StickTest, DragPastTheRimGivesUnitInputAndStopsTheHandleAtTheRange) {
    struct Case {
        Vec2 drag;
        Vec2 input;
    };
    const float d = std::sqrt(0.5f);
    // With a radius of 100, a drag of 300 would give 3 and is cut to 1, and 50 gives 0.5
    // unchanged. The diagonal keeps its direction at length 1, so each axis gets the square root
    // of 0.5, about 0.707, rather than 1.
    for (const Case& c : {Case{Vec2(0.f, 300.f), Vec2(0.f, 1.f)}, Case{Vec2(-250.f, 0.f), Vec2(-1.f, 0.f)},
                          Case{Vec2(300.f, 300.f), Vec2(d, d)}, Case{Vec2(50.f, 0.f), Vec2(0.5f, 0.f)}}) {
        SCOPED_TRACE(testing::Message() << "drag " << c.drag.x << "," << c.drag.y);
        w.Press(Vec2(270.f, 300.f));
        w.Tick();
        w.Move(Vec2(270.f, 300.f) + c.drag);
        w.Tick();
        EXPECT_NEAR(w.joystick().Horizontal(), c.input.x, 1e-4f);
        EXPECT_NEAR(w.joystick().Vertical(), c.input.y, 1e-4f);
        EXPECT_NEAR(Handle().x, c.input.x * 100.f, 1e-2f);  // radius 100, handle range 1
        EXPECT_NEAR(Handle().y, c.input.y * 100.f, 1e-2f);
        w.Release();
        w.Tick();
        EXPECT_EQ(w.joystick().Horizontal(), 0.f);
        EXPECT_EQ(w.joystick().Vertical(), 0.f);
        EXPECT_EQ(Handle(), Vec2(0.f));
        EXPECT_FALSE(Arrow().activeSelf());
        w.TickSeconds(0.2f);
    }
}

TEST_F(StickTest, TestStageVariantShowsTheStickHalfTransparentInsteadOfTheArrow) {
    // Set after the stage has started, so the stick has to look at the flag when it is pressed and
    // not just once at start-up.
    RemoteSetter::testStage = true;
    engine::CanvasGroup* group = Joystick::m_canvasGroup;
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group, w.Obj("/Canvas/Joystick").GetComponent<engine::CanvasGroup>());
    w.Press(Vec2(270.f, 300.f));
    w.Tick();
    EXPECT_EQ(group->alpha, 0.5f);
    EXPECT_FALSE(Arrow().activeSelf());
    w.Release();
    w.Tick();
    EXPECT_EQ(group->alpha, 0.f);
    EXPECT_FALSE(Arrow().activeSelf());
}

TEST_F(StickTest, NoCentringWhileTheStateIsReady) {
    const Vec2 before = StickCentre();
    // Forced back from the start state, in which the same press would move the stick under the
    // finger.
    w.game().m_curGameState = eGameState::Ready;
    w.Press(Vec2(100.f, 100.f));
    w.Tick();
    EXPECT_EQ(StickCentre(), before);
}

TEST_F(StickTest, PressInAFrameWithoutPhysicsStepKeepsThePreviousCentre) {
    w.world.time.fixedDeltaTime = 2.f * GameTestWorld::kFrame;  // a step every other frame
    // Find the phase: after a frame with a step comes one without.
    double fixedBefore = w.world.time.fixedTime;
    w.Tick();
    // If the first tick had no step, this one has. Either way the frame just finished stepped, so
    // the next one, with the press in it, does not.
    if (w.world.time.fixedTime == fixedBefore) w.Tick();
    const Vec2 before = StickCentre();
    fixedBefore = w.world.time.fixedTime;
    w.Press(Vec2(150.f, 250.f));
    w.Tick();
    // Checks the set-up rather than the stick: had a step slipped in, the unchanged centre would
    // prove nothing.
    ASSERT_EQ(w.world.time.fixedTime, fixedBefore) << "this frame had no physics step";
    EXPECT_EQ(StickCentre(), before);
    w.Release();
    w.Tick();  // this one steps
    // A frame without a step, which puts the next press on a stepping one. From the first press
    // on, the frames run without, with, without, with.
    w.Tick();
    w.Press(Vec2(150.f, 250.f));
    w.Tick();
    EXPECT_EQ(StickCentre(), Vec2(150.f, 250.f)) << "a press on a stepping frame centres again";
}

TEST(Stick, OutsideACanvasItLogsAndIgnoresDrags) {
    GameTestWorld w;
    engine::log::Capture log;
    engine::GameObject& o = w.world.scene().CreateObject("LooseStick");
    o.AddComponent<engine::RectTransform>();
    auto* stick = o.AddComponent<Joystick>();
    auto& bg = w.world.scene().CreateObject("Background", &o.transform());
    stick->background = bg.AddComponent<engine::RectTransform>();
    stick->handle = w.world.scene().CreateObject("Handle", &bg.transform()).AddComponent<engine::RectTransform>();
    w.Tick();
    EXPECT_TRUE(log.Contains(engine::log::Level::Error, "The Joystick is not placed inside a canvas"));
    engine::PointerEventData e;
    e.position = Vec2(500.f, 500.f);
    // Called directly with a position far from the stick, so the zero input cannot come from a
    // press that landed on the centre.
    stick->OnPointerDown(e);
    EXPECT_EQ(stick->currentInput(), Vec2(0.f));
    EXPECT_EQ(stick->handle->anchoredPosition(), Vec2(0.f));
}

TEST(Stick, FindsTheArrowEvenWhenItComesBeforeThePlayerInTheScene) {
    GameTestWorld w;
    engine::Scene& s = w.world.scene();
    s.BeginBuild();
    engine::GameObject& canvas = s.CreateObject("Canvas");
    canvas.AddComponent<engine::RectTransform>();
    canvas.AddComponent<engine::Canvas>();
    engine::GameObject& so = s.CreateObject("Stick", &canvas.transform());
    so.AddComponent<engine::RectTransform>();
    auto* stick = so.AddComponent<Joystick>();
    engine::GameObject& player = s.CreateObject("Player");
    player.AddComponent<PlayerManager>();
    // The stick is expected to take the sixth child, index 5, as its arrow. The children are made
    // after both components, so the lookup has to wait until the build is finished.
    for (int i = 0; i < 6; ++i) s.CreateObject("Child" + std::to_string(i), &player.transform());
    s.EndBuild();
    w.Tick();
    ASSERT_NE(stick->m_objArrow, nullptr);
    EXPECT_EQ(stick->m_objArrow->name(), "Child5");
}

TEST(SimpleStick, CentresTurnsWalksAndLetsGo) {
    GameTestWorld w;
    engine::Scene& s = w.world.scene();
    engine::GameObject& canvas = s.CreateObject("Canvas");
    canvas.AddComponent<engine::RectTransform>()->SetSizeDelta(Vec2(540.f, 960.f));
    // The scale of 2 shows whether the radius allows for it: half the pad's height is 30, times 2
    // makes 60.
    canvas.transform().SetLocalScale(Vec3(2.f, 2.f, 1.f));
    engine::GameObject& pad = s.CreateObject("Pad", &canvas.transform());
    pad.AddComponent<engine::RectTransform>()->SetSizeDelta(Vec2(100.f, 60.f));
    engine::Transform& knob = s.CreateObject("Knob", &pad.transform()).transform();
    engine::Transform& walker = s.CreateObject("Walker").transform();
    auto* m = pad.AddComponent<JoyStickManager>();
    // Both links are set by hand before the first tick, after which Radius is expected to be
    // worked out.
    m->Player = &walker;
    m->Stick = &knob;
    w.Tick();
    EXPECT_FLOAT_EQ(m->Radius, 60.f) << "half the height times the parent's x scale";

    w.Press(Vec2(200.f, 200.f));
    w.Tick();
    EXPECT_EQ(Vec2(knob.position()), Vec2(200.f, 200.f));
    EXPECT_EQ(Vec2(m->StickFirstPos), Vec2(200.f, 200.f));

    engine::PointerEventData e;
    e.position = Vec2(300.f, 200.f);  // 100 to the right, past the 60 radius
    m->Drag(e);
    EXPECT_TRUE(m->MoveFlag);
    // The drag of 100 is cut to the radius: 200 + 60 = 260.
    EXPECT_NEAR(knob.position().x, 260.f, 1e-3f);
    // A drag to the right turns the walker to 90 degrees, so its forward is the x axis and the
    // distance below can be read from x alone.
    EXPECT_NEAR(walker.eulerAngles().y, 90.f, 1e-3f);
    const Vec3 before = walker.position();
    w.TickSeconds(0.5f);
    // Half a second at that speed makes 5 units; the tolerance leaves room for a frame more or
    // less.
    EXPECT_NEAR(walker.position().x - before.x, 5.f, 0.2f) << "10 units a second along its forward";

    m->DragEnd();
    EXPECT_FALSE(m->MoveFlag);
    // The knob returns to the point stored at the press, not to where the pad was laid out.
    EXPECT_EQ(Vec2(knob.position()), Vec2(200.f, 200.f));
    EXPECT_EQ(m->JoyVec, Vec3(0.f));
    const Vec3 stopped = walker.position();
    // A few more frames show that the walking has really ended and not only the flag was cleared.
    w.Tick(5);
    EXPECT_EQ(walker.position(), stopped);
}
