#include <cmath>

#include "UiFixture.h"

using namespace engine;
using uitest::UiFixture;

namespace {

void ExpectRect(const UiRect& r, Vec2 min, Vec2 size, const char* what) {
    EXPECT_NEAR(r.min.x, min.x, 1e-3f) << what;
    EXPECT_NEAR(r.min.y, min.y, 1e-3f) << what;
    EXPECT_NEAR(r.size.x, size.x, 1e-3f) << what;
    EXPECT_NEAR(r.size.y, size.y, 1e-3f) << what;
}

// A phone screen of half the reference size: every canvas unit is half a pixel.
class HalfScreen : public UiFixture {
protected:
    HalfScreen() : UiFixture(540, 960) {}
};

}  // namespace

TEST(CanvasScalerTest, FollowsWidthByDefaultAndBlendsInLogSpace) {
    CanvasScaler s;
    EXPECT_FLOAT_EQ(s.ScaleFor({1080, 1920}), 1.f);
    EXPECT_FLOAT_EQ(s.ScaleFor({540, 960}), 0.5f);
    EXPECT_FLOAT_EQ(s.ScaleFor({1080, 2340}), 1.f) << "a taller screen keeps the width scale";
    s.matchWidthOrHeight = 1.f;
    EXPECT_FLOAT_EQ(s.ScaleFor({1080, 2340}), 2340.f / 1920.f);
    s.matchWidthOrHeight = 0.5f;
    EXPECT_NEAR(s.ScaleFor({2160, 960}), 1.f, 1e-5f) << "twice as wide and half as tall average to 1";
    s.uiScaleMode = CanvasScaler::ScaleMode::ConstantPixelSize;
    s.scaleFactor = 2.f;
    EXPECT_FLOAT_EQ(s.ScaleFor({540, 960}), 2.f);
}

TEST_F(HalfScreen, RootCanvasCoversTheScreenInReferenceUnits) {
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 0.5f);
    RectTransform* rt = canvas->gameObject().GetComponent<RectTransform>();
    ExpectRect(rt->rect(), {-540, -960}, {1080, 1920}, "canvas rect in canvas units");
    ExpectRect(rt->ScreenRect(), {0, 0}, {540, 960}, "canvas on screen");
}

TEST_F(HalfScreen, AnchorsPivotAndAnchoredPositionPlaceTheRectangleOnScreen) {
    struct Case {
        const char* name;
        Vec2 anchorMin, anchorMax, pivot, anchored, sizeDelta;
        Vec2 screenMin, screenSize;
    };
    const Case cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {220, 455}, {100, 50}},
        {"bottom-left corner, pivot at its own corner", {0, 0}, {0, 0}, {0, 0}, {100, 200}, {50, 50}, {50, 100}, {25, 25}},
        {"top-right corner, pivot top right", {1, 1}, {1, 1}, {1, 1}, {-10, -20}, {100, 100}, {485, 900}, {50, 50}},
        {"stretched over the whole canvas with a 20 unit margin", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -40},
         {10, 10}, {520, 940}},
        {"stretched across the bottom, 100 units tall", {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 100}, {0, 0}, {540, 50}},
    };
    for (const Case& c : cases) {
        RectTransform& rt = MakeRect(c.name, nullptr, c.anchorMin, c.anchorMax, c.pivot, c.anchored, c.sizeDelta);
        ExpectRect(rt.ScreenRect(), c.screenMin, c.screenSize, c.name);
    }
}

TEST_F(HalfScreen, OffsetsMoveCornersAndKeepTheOppositeOne) {
    RectTransform& rt = MakeRect("Panel", nullptr, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    rt.SetOffsetMin({10, 20});
    rt.SetOffsetMax({-30, -40});
    ExpectRect(rt.rect(), {-(1080 - 40) / 2.f, -(1920 - 60) / 2.f}, {1080 - 40, 1920 - 60}, "local rect");
    ExpectRect(rt.ScreenRect(), {5, 10}, {(1080 - 40) * 0.5f, (1920 - 60) * 0.5f}, "screen rect");
    EXPECT_NEAR(rt.offsetMin().x, 10.f, 1e-4f);
    EXPECT_NEAR(rt.offsetMax().y, -40.f, 1e-4f);
}

TEST_F(HalfScreen, ChildRectsFollowTheirParentAndTheTransformScale) {
    RectTransform& panel = MakeRect("Panel", nullptr, {0, 0}, {0, 0}, {0, 0}, {100, 100}, {400, 200});
    RectTransform& child = MakeRect("Child", &panel.transform(), {1, 1}, {1, 1}, {1, 1}, {0, 0}, {100, 50});
    // Panel spans canvas units 100..500 x 100..300, so the child sits in its top-right corner.
    ExpectRect(child.ScreenRect(), {200, 125}, {50, 25}, "child in the parent's corner");

    // Scaling the parent's Transform scales about its pivot (its lower-left corner here).
    panel.transform().SetLocalScale(Vec3(2.f));
    ExpectRect(child.ScreenRect(), {50 + 300, 50 + 150}, {100, 50}, "child after the parent doubled");

    // Resizing the parent moves an anchored child with the corner.
    panel.transform().SetLocalScale(Vec3(1.f));
    panel.SetSizeDelta({600, 200});
    ExpectRect(child.ScreenRect(), {300, 125}, {50, 25}, "child after the parent widened");
}

TEST_F(HalfScreen, WorldCornersRunClockwiseFromBottomLeft) {
    RectTransform& rt = MakeRect("Box", nullptr, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {100, 200});
    auto c = rt.GetWorldCorners();
    EXPECT_EQ(Vec2(c[0]), Vec2(0, 0));
    EXPECT_EQ(Vec2(c[1]), Vec2(0, 100));
    EXPECT_EQ(Vec2(c[2]), Vec2(50, 100));
    EXPECT_EQ(Vec2(c[3]), Vec2(50, 0));

    // A quarter turn about the pivot: the rectangle now lies to the left of it.
    rt.transform().SetLocalEulerAngles({0, 0, 90});
    UiRect r = rt.ScreenRect();
    ExpectRect(r, {-100, 0}, {100, 50}, "rotated rectangle's bounds");
}

TEST_F(UiFixture, SkipButtonIsParkedOffScreenAndSlidesOnScreen) {
    // The in-play skip button hangs from the top-right corner; its two anchored positions put it
    // just past the right edge and inside the screen below the top edge.
    RectTransform& skip = MakeRect("SkipButton", nullptr, {1, 1}, {1, 1}, {0.5f, 0.5f}, {186, -470}, {280, 140});
    const UiRect screen{{0, 0}, {1080, 1920}};
    UiRect parked = skip.ScreenRect();
    EXPECT_FALSE(parked.Overlaps(screen)) << "parked at x " << parked.xMin() << ".." << parked.xMax();

    skip.SetAnchoredPosition({-160, -471});
    UiRect shown = skip.ScreenRect();
    EXPECT_TRUE(screen.Contains(shown.min) && screen.Contains(shown.max()))
        << "shown at " << shown.xMin() << ".." << shown.xMax() << " x " << shown.yMin() << ".." << shown.yMax();

    // The same placement holds on a taller phone, where the canvas grows in height.
    world.input.screenWidth = 1080;
    world.input.screenHeight = 2340;
    EXPECT_TRUE(UiRect({0, 0}, {1080, 2340}).Contains(skip.ScreenRect().min));
    skip.SetAnchoredPosition({186, -470});
    EXPECT_FALSE(skip.ScreenRect().Overlaps(UiRect{{0, 0}, {1080, 2340}}));
}

TEST_F(HalfScreen, MovingTheTransformDirectlyBecomesTheAnchoredPosition) {
    RectTransform& stick = MakeRect("Stick", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 200});
    // Re-centring a widget under the finger writes its world position in screen pixels.
    stick.transform().SetPosition({100, 200, 0});
    EXPECT_NEAR(stick.anchoredPosition().x, (100 - 270) / 0.5f, 1e-3f);
    EXPECT_NEAR(stick.anchoredPosition().y, (200 - 480) / 0.5f, 1e-3f);
    EXPECT_NEAR(stick.position().x, 100.f, 1e-3f);

    // An explicit anchored position wins over an earlier direct move, even when it repeats the
    // value the rect held before that move.
    stick.SetAnchoredPosition({0, 0});
    stick.transform().SetPosition({10, 10, 0});
    stick.SetAnchoredPosition({0, 0});
    EXPECT_NEAR(stick.position().x, 270.f, 1e-3f);
    EXPECT_NEAR(stick.position().y, 480.f, 1e-3f);
}

TEST_F(HalfScreen, ScreenChangesReachAnchoredChildren) {
    RectTransform& corner = MakeRect("Corner", nullptr, {1, 1}, {1, 1}, {1, 1}, {0, 0}, {100, 100});
    ExpectRect(corner.ScreenRect(), {490, 910}, {50, 50}, "before");
    world.input.screenWidth = 1080;
    world.input.screenHeight = 1920;
    Frame();  // the frame's layout pass
    EXPECT_EQ(corner.transform().position(), Vec3(1080, 1920, 0)) << "the Transform itself follows";
    ExpectRect(corner.ScreenRect(), {980, 1820}, {100, 100}, "after the screen doubled");
}
