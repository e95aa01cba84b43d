/*
 * Drives an on-screen joystick with presses, moves and releases in screen pixels and compares the
 * input vector and handle position that come out. The fixture nests a background in a transparent
 * full-screen area that carries the stick, and a handle in that background. A test sets its
 * options, runs a frame so that the start code takes effect, and then presses. Pointer positions
 * are written in background radii and turned into pixels, while handle positions are read in
 * canvas units, so one radius is 50 in the first and 100 in the second.
 */
#include <cmath>

#include "UiFixture.h"
#include "engine/platform/Log.h"
#include "engine/ui/JoystickBase.h"

using namespace engine;
using uitest::UiFixture;

namespace {

// Exposes the protected state a game's subclass works with.
struct TestStick : JoystickBase {
    Vec2 rawInput() const { return input; }
    // Writes the fields directly instead of going through SetHandleRange and SetDeadZone, so
    // negative numbers stay in place until the next frame.
    void SetSceneValues(float range, float dead) { handleRange = range; deadZone = dead; }
    Canvas* foundCanvas() const { return canvas; }
};

// A full-screen control with a 200-unit background (radius 100) in its middle, on a screen of
// half the reference width: one canvas unit is half a pixel, so the radius is 50 pixels.
class JoystickTest : public UiFixture {
protected:
    JoystickTest() : UiFixture(540, 960) {
        // The area spans the whole screen because some presses land well outside the background: 3
        // radii are 150 pixels from the centre, while the background reaches only 50.
        RectTransform& area = MakeRect("Joystick", nullptr, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
        area.gameObject().AddComponent<Image>()->color.a = 0.f;
        stick = area.gameObject().AddComponent<TestStick>();
        // The odd pivot here and the handle's stretched anchors and (7, 7) offset are deliberately
        // off centre, so the centring test cannot pass unless the start code corrects them.
        bg = &MakeRect("Background", &area.transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.2f, 0.8f}, {0, 0}, {200, 200});
        bg->gameObject().AddComponent<Image>();
        knob = &MakeRect("Handle", &bg->transform(), {0, 0}, {1, 1}, {0, 0}, {7, 7}, {80, 80});
        knob->gameObject().AddComponent<Image>();
        stick->background = bg;
        stick->handle = knob;
    }
    // The values are set before the frame so that the start code already sees them. Table tests
    // call this once per case on the same stick, so later calls change one that is already
    // running.
    void Start(float handleRange = 1.f, float deadZone = 0.f) {
        stick->SetHandleRange(handleRange);
        stick->SetDeadZone(deadZone);
        Frame();  // Start runs
    }
    // A press at `radii` background radii from its centre.
    void PressAt(Vec2 radii) { Down(centre + radii * radiusPx); }

    TestStick* stick = nullptr;
    RectTransform* bg = nullptr;
    RectTransform* knob = nullptr;
    // Both constants are in pixels: half of 540 x 960, and 200 units x 0.5 pixels per unit / 2.
    const Vec2 centre{270, 480};
    const float radiusPx = 50.f;
};

}  // namespace

TEST_F(JoystickTest, StartCentresBackgroundAndHandle) {
    Start();
    EXPECT_EQ(bg->pivot(), Vec2(0.5f));
    EXPECT_EQ(knob->anchorMin(), Vec2(0.5f));
    EXPECT_EQ(knob->anchorMax(), Vec2(0.5f));
    EXPECT_EQ(knob->pivot(), Vec2(0.5f));
    EXPECT_EQ(knob->anchoredPosition(), Vec2(0.f));
    EXPECT_EQ(stick->foundCanvas(), canvas);
    EXPECT_NEAR(bg->position().x, centre.x, 1e-3f);
}

TEST_F(JoystickTest, InputFollowsThePressWithDeadZoneAndRim) {
    struct Case {
        const char* name;
        float handleRange, deadZone;
        Vec2 press;     // in background radii from its centre
        Vec2 expected;  // input
    };
    const float d = std::sqrt(0.5f);
    // The dead zone cuts without rescaling: with a zone of 0.25, a press at 0.26 reports 0.26 and
    // not a small value just above zero.
    const Case cases[] = {
        {"inside the radius", 1.f, 0.f, {0.5f, -0.25f}, {0.5f, -0.25f}},
        {"inside the dead zone", 1.f, 0.3f, {0.2f, 0.1f}, {0.f, 0.f}},
        {"exactly on the dead zone counts as inside", 1.f, 0.25f, {0.f, 0.25f}, {0.f, 0.f}},
        {"just past the dead zone", 1.f, 0.25f, {0.f, 0.26f}, {0.f, 0.26f}},
        {"beyond the rim is cut to length 1", 1.f, 0.f, {3.f, 0.f}, {1.f, 0.f}},
        {"beyond the rim diagonally", 1.f, 0.f, {2.f, 2.f}, {d, d}},
        {"handle range does not change the input", 0.5f, 0.f, {3.f, 0.f}, {1.f, 0.f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start(c.handleRange, c.deadZone);
        PressAt(c.press);
        EXPECT_NEAR(stick->Horizontal(), c.expected.x, 1e-4f);
        EXPECT_NEAR(stick->Vertical(), c.expected.y, 1e-4f);
        // The handle sits at input x radius x handle range (canvas units), so it is centred
        // exactly when the input is zero.
        Vec2 handleAt = c.expected * 100.f * std::abs(c.handleRange);
        // For the last case, a press at 3 radii gives input 1, and 1 x 100 x 0.5 puts the handle
        // 50 units out.
        EXPECT_NEAR(knob->anchoredPosition().x, handleAt.x, 1e-3f);
        EXPECT_NEAR(knob->anchoredPosition().y, handleAt.y, 1e-3f);
        Up(centre);
        EXPECT_EQ(stick->Direction(), Vec2(0.f));
        EXPECT_EQ(knob->anchoredPosition(), Vec2(0.f));
    }
}

TEST_F(JoystickTest, NegativeSceneValuesAreTakenAsTheirSize) {
    // Used with its sign, a dead zone of -0.3 would let the press at 0.2 through, and a range of
    // -0.5 would send the knob to -50.
    stick->SetSceneValues(-0.5f, -0.3f);
    Frame();
    EXPECT_EQ(stick->HandleRange(), 0.5f);
    EXPECT_EQ(stick->DeadZone(), 0.3f);
    PressAt({0.2f, 0.f});
    EXPECT_EQ(stick->Direction(), Vec2(0.f)) << "inside the dead zone of 0.3";
    Up(centre);
    PressAt({2.f, 0.f});
    EXPECT_NEAR(knob->anchoredPosition().x, 50.f, 1e-3f) << "the knob stops at half the radius";
}

TEST_F(JoystickTest, DraggingUpdatesTheInputUntilRelease) {
    Start(1.f, 0.1f);
    PressAt({0.f, 0.f});
    EXPECT_EQ(stick->Direction(), Vec2(0.f));
    Move(centre + Vec2(0.6f, 0.f) * radiusPx);
    EXPECT_NEAR(stick->Horizontal(), 0.6f, 1e-4f);
    Move(centre + Vec2(0.f, -5.f) * radiusPx);
    EXPECT_NEAR(stick->Vertical(), -1.f, 1e-4f);
    EXPECT_NEAR(knob->anchoredPosition().y, -100.f, 1e-3f) << "the knob stops on the rim";
    // The release happens far from the centre, so the zero input must come from letting go and not
    // from where the finger was.
    Up(centre + Vec2(0.f, -5.f) * radiusPx);
    EXPECT_EQ(stick->rawInput(), Vec2(0.f));
    EXPECT_EQ(knob->anchoredPosition(), Vec2(0.f));
}

TEST_F(JoystickTest, AxisOptionsDropTheOtherAxis) {
    stick->axisOptions = JoystickBase::AxisOptions::Horizontal;
    Start();
    PressAt({0.3f, 0.6f});
    EXPECT_NEAR(stick->Horizontal(), 0.3f, 1e-4f);
    EXPECT_EQ(stick->Vertical(), 0.f);
    Up(centre);

    // The option changes on a running stick with no frame in between, so it has to take effect at
    // the next press.
    stick->axisOptions = JoystickBase::AxisOptions::Vertical;
    PressAt({0.3f, 0.6f});
    EXPECT_EQ(stick->Horizontal(), 0.f);
    EXPECT_NEAR(stick->Vertical(), 0.6f, 1e-4f);
    EXPECT_NEAR(knob->anchoredPosition().x, 0.f, 1e-4f);
    Up(centre);

    // A dead zone is measured after the axis is dropped.
    stick->axisOptions = JoystickBase::AxisOptions::Horizontal;
    // The whole press is about 0.95 long and would pass a zone of 0.5; the 0.3 left after dropping
    // y does not.
    stick->SetDeadZone(0.5f);
    PressAt({0.3f, 0.9f});
    EXPECT_EQ(stick->Direction(), Vec2(0.f));
}

TEST_F(JoystickTest, SnappingReportsEightDirections) {
    struct Case {
        const char* name;
        JoystickBase::AxisOptions axes;
        Vec2 press;
        Vec2 expected;  // snapped Horizontal, Vertical
    };
    using A = JoystickBase::AxisOptions;
    // {0.5, 0.1} is about 11 degrees off the x axis and loses its y, while {-0.3, -0.35}, about 49
    // degrees below that axis, keeps both signs. A snapped diagonal is (1, 1), which is longer
    // than the unsnapped limit of 1.
    const Case cases[] = {
        {"nearly straight right", A::Both, {0.5f, 0.1f}, {1.f, 0.f}},
        {"diagonal", A::Both, {0.4f, 0.4f}, {1.f, 1.f}},
        {"nearly straight down", A::Both, {0.05f, -0.6f}, {0.f, -1.f}},
        {"down and to the left", A::Both, {-0.3f, -0.35f}, {-1.f, -1.f}},
        {"horizontal only reports the sign", A::Horizontal, {-0.2f, 0.9f}, {-1.f, 0.f}},
        {"centre stays zero", A::Both, {0.f, 0.f}, {0.f, 0.f}},
    };
    stick->snapX = stick->snapY = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stick->axisOptions = c.axes;
        Start();
        PressAt(c.press);
        EXPECT_EQ(stick->Horizontal(), c.expected.x);
        EXPECT_EQ(stick->Vertical(), c.expected.y);
        Up(centre);
    }
}

TEST_F(JoystickTest, FloatingStickMovesItsBackgroundUnderTheFinger) {
    stick->followPointer = true;
    Start();
    Vec2 press = centre + Vec2(-120, 200);
    Down(press);
    EXPECT_NEAR(bg->position().x, press.x, 1e-3f);
    EXPECT_NEAR(bg->position().y, press.y, 1e-3f);
    EXPECT_EQ(stick->Direction(), Vec2(0.f));
    // 25 pixels are half the radius, measured from the press point because the background has
    // moved there.
    Move(press + Vec2(25, 0));
    EXPECT_NEAR(stick->Horizontal(), 0.5f, 1e-4f);
}

TEST_F(JoystickTest, AStickOutsideAnyCanvasSaysSoAndIgnoresDrags) {
    GameObject& loose = world.scene().CreateObject("LooseStick");
    RectTransform* rt = loose.AddComponent<RectTransform>();
    rt->SetSizeDelta({1080, 1920});
    auto* s = loose.AddComponent<TestStick>();
    // Background and handle are valid ones borrowed from the fixture, which leaves the absent
    // canvas as the only thing wrong.
    s->background = bg;
    s->handle = knob;
    // The capture has to exist before the frame, since the error is logged while that frame runs.
    log::Capture capture;
    Frame();
    EXPECT_TRUE(capture.Contains(log::Level::Error, "The Joystick is not placed inside a canvas"));
    PointerEventData e;
    e.position = centre + Vec2(40, 0);
    // Calling the handler directly avoids depending on event routing. At 40 pixels from the
    // centre, a stick inside the canvas would report 0.8.
    static_cast<IDragHandler*>(s)->OnDrag(e);
    EXPECT_EQ(s->rawInput(), Vec2(0.f));
}
