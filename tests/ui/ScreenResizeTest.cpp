// A real window resized mid-play, on a private Xvfb (where the X server really resizes it): on
// every shape the picture fills the play area, a screen wider than 9 : 16 gets even bars, the
// interface is laid out for the new size and a tap on a button lands on it, while a press on a
// bar reaches nothing.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/render/Window.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RegisterUiTypes.h"
#include "engine/ui/UiOverlay.h"

using namespace engine;

namespace {

class ClickCounter : public Component, public IPointerClickHandler {
public:
    int clicks = 0;
    void OnPointerClick(PointerEventData&) override { ++clicks; }
};

constexpr float kPortrait = 9.f / 16.f;
const Color kSky(0.2f, 0.4f, 0.8f, 1.f);

bool Near(const Color& a, const Color& b, float tolerance = 0.03f) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

TEST(ScreenResize, TheWholePictureAndTheTapsFollowEveryResize) {
    WindowOptions options;
    options.vSyncCount = 0;
    options.maxAspect = kPortrait;
    std::string error;
    std::unique_ptr<Window> window = Window::Create(options, &error);
    ASSERT_NE(window, nullptr) << error;

    RegisterUiTypes();
    World world;
    world.time.fixedDeltaTime = 0.f;
    InstallUi(world);
    window->ReportSize(world.input);
    Camera* cam = world.scene().CreateObject("Camera").AddComponent<Camera>();
    cam->clearFlags = CameraClearFlags::SolidColor;
    cam->backgroundColor = kSky;
    GameObject& c = world.scene().CreateObject("Canvas");
    c.AddComponent<RectTransform>();
    c.AddComponent<Canvas>();
    CanvasScaler* scaler = c.AddComponent<CanvasScaler>();
    scaler->referenceResolution = Vec2(1080.f, 1920.f);
    scaler->matchWidthOrHeight = 0.f;
    // A retry-style button near the top-left corner: 160 units, 130 in and 150 down.
    GameObject& b = world.scene().CreateObject("Button", &c.transform());
    RectTransform* rt = b.AddComponent<RectTransform>();
    rt->SetAnchors(Vec2(0.f, 1.f), Vec2(0.f, 1.f));
    rt->SetAnchoredPosition(Vec2(130.f, -150.f));
    rt->SetSizeDelta(Vec2(160.f, 160.f));
    b.AddComponent<Image>()->color = Color(1.f, 0.f, 0.f, 1.f);
    auto* counter = b.AddComponent<ClickCounter>();

    auto frame = [&] {
        EXPECT_TRUE(window->PumpEvents(world));
        world.Tick(1.f / 60.f);
        window->SwapBuffers();
    };
    auto pushButton = [&](Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = SDL_GetWindowID(window->sdlWindow());
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    };

    struct Case { int w, h; };
    for (const Case& size : {Case{540, 960}, Case{960, 540}, Case{540, 1170}, Case{1000, 1000}}) {
        SCOPED_TRACE(std::to_string(size.w) + " x " + std::to_string(size.h));
        SDL_SetWindowSize(window->sdlWindow(), size.w, size.h);
        for (int i = 0; i < 200 && (window->drawableWidth() != size.w || window->drawableHeight() != size.h); ++i) {
            frame();
            SDL_Delay(10);
        }
        ASSERT_EQ(window->drawableWidth(), size.w);
        ASSERT_EQ(window->drawableHeight(), size.h);
        frame();
        frame();

        const PlayArea area = FitPlayArea(size.w, size.h, kPortrait);
        EXPECT_EQ(window->playArea(), area);
        EXPECT_EQ(world.input.screenWidth, area.width);
        EXPECT_EQ(world.input.screenHeight, area.height);
        Texture shot;
        ASSERT_TRUE(RenderSystem::Of(world).CaptureFrame(shot));
        ASSERT_EQ(shot.width(), size.w);
        ASSERT_EQ(shot.height(), size.h);
        // Rows run bottom to top in a captured frame.
        EXPECT_TRUE(Near(shot.GetPixel(area.x + area.width / 2, size.h / 2), kSky));
        EXPECT_TRUE(Near(shot.GetPixel(area.x + area.width - 2, 2), kSky)) << "the play area's far corner is drawn";
        if (area.x > 0) {
            const Color bar = kSky * 0.7f;
            for (int x : {0, area.x - 1, area.x + area.width, size.w - 1})
                EXPECT_TRUE(Near(shot.GetPixel(x, size.h / 2), bar)) << "bar at x " << x;
        }

        // The button where the layout puts it on this size: scaled by the play area's width.
        const float s = float(area.width) / 1080.f;
        const int bx = area.x + int(std::lround(130.f * s)), byFromTop = int(std::lround(150.f * s));
        EXPECT_TRUE(Near(shot.GetPixel(bx, size.h - 1 - byFromTop), Color(1.f, 0.f, 0.f, 1.f)));
        const int before = counter->clicks;
        pushButton(SDL_MOUSEBUTTONDOWN, bx, byFromTop);
        frame();
        pushButton(SDL_MOUSEBUTTONUP, bx, byFromTop);
        frame();
        EXPECT_EQ(counter->clicks, before + 1) << "the tap missed the button";
        if (area.x > 0) {
            // The same height on the bar beside the play area: no press at all.
            pushButton(SDL_MOUSEBUTTONDOWN, area.x / 2, byFromTop);
            frame();
            EXPECT_FALSE(world.input.GetMouseButton());
            pushButton(SDL_MOUSEBUTTONUP, area.x / 2, byFromTop);
            frame();
            EXPECT_EQ(counter->clicks, before + 1);
        }
    }
}

}  // namespace
