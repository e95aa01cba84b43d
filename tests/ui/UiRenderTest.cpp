// The interface as the GL renderer really draws it, read back from the frame.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/render/Window.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RegisterUiTypes.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiOverlay.h"

using namespace engine;

namespace {

class UiRenderTest : public ::testing::Test {
protected:
    // One window (and GL context) for the whole suite.
    static void SetUpTestSuite() {
        // Run directly without a display, SDL's offscreen driver still gives a GL context.
        if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
        // Hidden and without vertical sync, so the suite shows nothing on screen and does not wait
        // for the display between frames.
        WindowOptions options;
        options.hidden = true;
        options.vSyncCount = 0;
        // Ownership passes to the static pointer until TearDownTestSuite deletes it. On failure
        // the pointer is null and windowError holds the reason, which SetUp reports.
        window = Window::Create(options, &windowError).release();
    }
    static void TearDownTestSuite() {
        delete window;
        window = nullptr;
    }

    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests may use the
        // window without checking it again.
        ASSERT_NE(window, nullptr) << windowError;
        world = std::make_unique<World>();
        RegisterUiTypes();
        // The drawable size in pixels is used, so that ScreenRect() coordinates match pixel
        // positions in the captured frame.
        world->input.screenWidth = window->drawableWidth();
        world->input.screenHeight = window->drawableHeight();
        world->time.fixedDeltaTime = 0.f;
        InstallUi(*world);

        Camera* cam = world->scene().CreateObject("Camera").AddComponent<Camera>();
        cam->clearFlags = CameraClearFlags::SolidColor;
        // LitPixels and the colour checks rely on this black background: whatever is not black was
        // drawn by the interface.
        cam->backgroundColor = Color(0, 0, 0, 1);

        GameObject& c = world->scene().CreateObject("Canvas");
        c.AddComponent<RectTransform>();
        canvas = c.AddComponent<Canvas>();
        c.AddComponent<CanvasScaler>();
    }

    // Leaves anchors and pivot at their defaults; tests therefore ask ScreenRect() where the
    // widget landed instead of working it out.
    RectTransform& Rect(const char* name, Vec2 anchored, Vec2 size) {
        GameObject& o = world->scene().CreateObject(name, &canvas->transform());
        RectTransform* rt = o.AddComponent<RectTransform>();
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(anchored);
        return *rt;
    }

    // Ticks before capturing, so changes made since the last call are in the picture. A test may
    // call it repeatedly to compare states of the same world.
    Texture Draw() {
        world->Tick(1.f / 60.f);
        Texture frame;
        // EXPECT rather than ASSERT, because GoogleTest's fatal assertions can only be used in
        // functions returning void.
        EXPECT_TRUE(RenderSystem::Of(*world).CaptureFrame(frame));
        return frame;
    }

    // Pixels of `frame` inside the screen rectangle of `rt` (shrunk by a pixel against edge
    // blending) that differ from black.
    static int LitPixels(const Texture& frame, const RectTransform& rt) {
        // Read after the frame was drawn: in LitPixels(Draw(), rt) the tick inside Draw() has
        // finished before this line runs.
        UiRect r = rt.ScreenRect();
        int lit = 0;
        // A rectangle spanning 100 to 110 visits 101 to 108, leaving out one pixel row or column
        // at each edge.
        for (int y = int(r.yMin()) + 1; y < int(r.yMax()) - 1; ++y)
            for (int x = int(r.xMin()) + 1; x < int(r.xMax()) - 1; ++x) {
                Color c = frame.GetPixel(x, y);
                // The channels are summed, so a pure red pixel counts as well as a grey one. The
                // threshold is about 13 steps of 255, which lets small rounding errors pass as
                // black.
                if (c.r + c.g + c.b > 0.05f) ++lit;
            }
        return lit;
    }

    static Window* window;
    static std::string windowError;
    std::unique_ptr<World> world;
    Canvas* canvas = nullptr;
};

Window* UiRenderTest::window = nullptr;
std::string UiRenderTest::windowError;

}  // namespace

TEST_F(UiRenderTest, ImageColourShowsExactlyOnItsRectangle) {
    RectTransform& rt = Rect("Panel", {-200, 300}, {300, 200});
    rt.gameObject().AddComponent<Image>()->color = Color(1, 0, 0, 1);
    Texture frame = Draw();
    // Checked first, since a frame of another width would make the sampled positions below
    // meaningless.
    ASSERT_EQ(frame.width(), window->drawableWidth());
    UiRect r = rt.ScreenRect();
    Color inside = frame.GetPixel(int(r.center().x), int(r.center().y));
    EXPECT_NEAR(inside.r, 1.f, 0.02f);
    EXPECT_NEAR(inside.g, 0.f, 0.02f);
    EXPECT_NEAR(inside.b, 0.f, 0.02f);
    // Three pixels past the edge, clear of any blending on the boundary itself.
    Color outside = frame.GetPixel(int(r.xMax()) + 3, int(r.center().y));
    EXPECT_NEAR(outside.r, 0.f, 0.02f) << "the image stops at its right edge";
    Color below = frame.GetPixel(int(r.center().x), int(r.yMin()) - 3);
    EXPECT_NEAR(below.r, 0.f, 0.02f) << "and at its bottom edge (origin bottom left)";
}

TEST_F(UiRenderTest, CanvasGroupAlphaZeroHidesAndHalfBlends) {
    RectTransform& rt = Rect("Stick", {0, 0}, {400, 400});
    rt.gameObject().AddComponent<Image>()->color = Color(1, 1, 1, 1);
    // The group sits on the same object as the image, so this also shows that a group affects its
    // own object's graphics.
    CanvasGroup* group = rt.gameObject().AddComponent<CanvasGroup>();
    group->alpha = 0.f;
    EXPECT_EQ(LitPixels(Draw(), rt), 0);

    group->alpha = 0.5f;
    Texture frame = Draw();
    UiRect r = rt.ScreenRect();
    // White at half opacity over black gives 0.5; the tolerance is about 8 steps of 255.
    EXPECT_NEAR(frame.GetPixel(int(r.center().x), int(r.center().y)).g, 0.5f, 0.03f);
}

TEST_F(UiRenderTest, TextDrawsGlyphPixelsInItsBox) {
    RectTransform& rt = Rect("StageNumber", {0, 0}, {600, 200});
    Text* t = rt.gameObject().AddComponent<Text>();
    t->text = "STAGE 12";
    t->fontSize = 120;
    t->color = Color(1, 1, 1, 1);
    t->alignment = Text::Anchor::MiddleCenter;
    Texture frame = Draw();
    int lit = LitPixels(frame, rt);
    UiRect r = rt.ScreenRect();
    int area = int(r.width() * r.height());
    // The limits are loose so that they do not depend on exact glyph shapes. For a box of 600 x
    // 200 pixels the area is 120000, so between 2400 and 60000 pixels must be lit.
    EXPECT_GT(lit, area / 50) << "glyphs cover part of the box";
    EXPECT_LT(lit, area / 2) << "but not all of it: the atlas is coverage, not a filled block";

    t->text = "";
    // The same box must be dark on the next draw, so no glyphs may linger from the earlier frame.
    EXPECT_EQ(LitPixels(Draw(), rt), 0);
}
