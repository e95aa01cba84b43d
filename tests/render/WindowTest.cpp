// The window's event pump: pointer, focus, minimise, keys and quit, from synthetic SDL events.
#include "RenderTestSupport.h"

#include <SDL2/SDL.h>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace rendertest {
namespace {

// Writes each callback down as a word, so a test can compare both the order and the number of
// calls.
class AppEvents : public Component {
public:
    std::vector<std::string> log;
    void OnApplicationFocus(bool f) override { log.push_back(f ? "focus" : "blur"); }
    void OnApplicationPause(bool p) override { log.push_back(p ? "pause" : "resume"); }
};

class WindowTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override {
        window_->SetMaxAspect(0.f);  // the window is shared with the other render tests
        GLTest::TearDown();
    }
    void PushButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = SDL_GetWindowID(window_->sdlWindow());
        e.button.button = button;
        e.button.x = x;
        e.button.y = y;
        e.button.which = 0;
        SDL_PushEvent(&e);
    }
    void PushWindowEvent(Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        e.window.windowID = SDL_GetWindowID(window_->sdlWindow());
        SDL_PushEvent(&e);
    }
    void PushKey(SDL_Keycode key) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        e.key.windowID = SDL_GetWindowID(window_->sdlWindow());
        SDL_PushEvent(&e);
    }
    void PushFinger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        SDL_PushEvent(&e);
    }
};

TEST_F(WindowTest, LeftMouseIsThePrimaryPointerInPixelsFromTheBottomLeft) {
    PushButton(SDL_MOUSEBUTTONDOWN, 100, 200);
    PushButton(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_RIGHT);  // not the primary pointer
    ASSERT_TRUE(window_->PumpEvents(*world_));
    // The pump only hands events to the input; the tick turns them into this frame's state, so the
    // checks come after both.
    world_->Tick(1.f / 60.f);
    const Input& in = world_->input;
    EXPECT_TRUE(in.GetMouseButtonDown());
    // SDL's y is flipped: at a height of 960, 200 from the top becomes 760 from the bottom. Had
    // the right button counted, the later event would have moved the pointer to x = 10.
    EXPECT_EQ(in.mousePosition(), Vec2(100.f, float(window_->drawableHeight()) - 200.f));
    EXPECT_EQ(in.screenWidth, window_->drawableWidth());
    EXPECT_EQ(in.screenHeight, window_->drawableHeight());
    PushButton(SDL_MOUSEBUTTONUP, 120, 900);
    window_->PumpEvents(*world_);
    world_->Tick(1.f / 60.f);
    EXPECT_TRUE(in.GetMouseButtonUp());
    EXPECT_FALSE(in.GetMouseButton());
    EXPECT_EQ(in.mousePosition(), Vec2(120.f, float(window_->drawableHeight()) - 900.f));
}

TEST_F(WindowTest, OnlyTheFirstFingerSteers) {
    PushFinger(SDL_FINGERDOWN, 7, 0.25f, 0.75f);
    PushFinger(SDL_FINGERDOWN, 8, 0.9f, 0.1f);
    // All three events arrive in one pump. If the lift of finger 8 counted, the pointer would no
    // longer be held below.
    PushFinger(SDL_FINGERUP, 8, 0.9f, 0.1f);  // the second finger lifting changes nothing
    window_->PumpEvents(*world_);
    world_->Tick(1.f / 60.f);
    const Input& in = world_->input;
    float w = float(window_->drawableWidth()), h = float(window_->drawableHeight());
    EXPECT_TRUE(in.GetMouseButtonDown());
    EXPECT_TRUE(in.GetMouseButton());
    // A y of 0.75 from the top is 0.25 from the bottom. These fractions are exact in binary, so an
    // equality check works.
    EXPECT_EQ(in.mousePosition(), Vec2(0.25f * w, 0.25f * h));
    PushFinger(SDL_FINGERMOTION, 7, 0.5f, 0.5f);
    PushFinger(SDL_FINGERUP, 7, 0.5f, 0.5f);
    window_->PumpEvents(*world_);
    world_->Tick(1.f / 60.f);
    EXPECT_TRUE(in.GetMouseButtonUp());
    EXPECT_EQ(in.mousePosition(), Vec2(0.5f * w, 0.5f * h));
}

TEST(PlayArea, FillsUpToTheWidestShapeAndCentresTheRest) {
    struct Case { int w, h; float maxAspect; PlayArea expected; };
    const Case cases[] = {
        {540, 960, 9.f / 16.f, {0, 0, 540, 960}},      // the game's own shape
        {1080, 2340, 9.f / 16.f, {0, 0, 1080, 2340}},  // taller: filled, never bars above and below
        {1920, 1080, 9.f / 16.f, {656, 0, 608, 1080}}, // 607.5 rounds up; bars of 656 on both sides
        {1000, 1000, 9.f / 16.f, {218, 0, 563, 1000}},
        {541, 960, 9.f / 16.f, {0, 0, 540, 960}},      // one pixel too wide: its bar is on the right
        {1920, 1080, 0.f, {0, 0, 1920, 1080}},         // no limit
        {0, 0, 9.f / 16.f, {0, 0, 1, 1}},              // a minimised window still has a pixel
    };
    for (const Case& c : cases) EXPECT_EQ(FitPlayArea(c.w, c.h, c.maxAspect), c.expected) << c.w << " x " << c.h;
}

TEST_F(WindowTest, BetweenBarsPointersArePlayAreaPixelsAndABarPressIsIgnored) {
    // 540 x 960 no wider than 1 : 2: bars of 30 pixels on each side.
    window_->SetMaxAspect(0.5f);
    const PlayArea area = window_->playArea();
    ASSERT_EQ(area, (PlayArea{30, 0, 480, 960}));
    const float h = float(window_->drawableHeight());
    PushFinger(SDL_FINGERDOWN, 3, 10.f / 540.f, 0.5f);  // on the left bar: not a press
    PushFinger(SDL_FINGERDOWN, 4, 0.5f, 0.25f);         // so this finger is the first to steer
    window_->PumpEvents(*world_);
    world_->Tick(1.f / 60.f);
    const Input& in = world_->input;
    EXPECT_EQ(in.screenWidth, 480);
    EXPECT_EQ(in.screenHeight, 960);
    EXPECT_TRUE(in.GetMouseButtonDown());
    EXPECT_EQ(in.mousePosition(), Vec2(240.f, 0.75f * h));
    PushFinger(SDL_FINGERMOTION, 4, 1.f, 0.25f);  // a drag may run onto the bar
    PushFinger(SDL_FINGERUP, 4, 1.f, 0.25f);
    window_->PumpEvents(*world_);
    world_->Tick(1.f / 60.f);
    EXPECT_TRUE(in.GetMouseButtonUp());
    EXPECT_EQ(in.mousePosition(), Vec2(510.f, 0.75f * h));
    PushButton(SDL_MOUSEBUTTONDOWN, 520, 100);  // the right bar
    window_->PumpEvents(*world_);
    world_->Tick(1.f / 60.f);
    EXPECT_FALSE(in.GetMouseButtonDown());
    EXPECT_FALSE(in.GetMouseButton());
}

TEST_F(WindowTest, FocusAndMinimiseReachTheComponents) {
    auto* events = world_->scene().CreateObject("App").AddComponent<AppEvents>();
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);  // once paused, stays paused
    PushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    // No tick follows: the callbacks run inside PumpEvents, in the order of the events. Five
    // events leave four words, because the repeated minimise adds none.
    window_->PumpEvents(*world_);
    EXPECT_EQ(events->log, (std::vector<std::string>{"blur", "pause", "resume", "focus"}));
}

// A replay's pointer is its script's alone: the window system's pointer, fingers, focus and
// minimising come at moments of its own choosing (a pointer resting in a new window reports a
// move a few frames in, later on a busy machine) and would move the stick or restart the
// promotion clip at a different frame of each replay.
TEST_F(WindowTest, AScriptedWindowLeavesOutTheSystemsPointerFocusAndMinimising) {
    auto* events = world_->scene().CreateObject("App").AddComponent<AppEvents>();
    window_->SetScriptedInput(true);
    world_->input.QueueDown(Vec2(50.f, 60.f));  // the script's own press
    PushButton(SDL_MOUSEBUTTONDOWN, 300, 300);
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = SDL_GetWindowID(window_->sdlWindow());
    motion.motion.x = 400;
    motion.motion.y = 800;
    SDL_PushEvent(&motion);
    PushFinger(SDL_FINGERDOWN, 3, 0.9f, 0.9f);
    PushWindowEvent(SDL_WINDOWEVENT_ENTER);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    ASSERT_TRUE(window_->PumpEvents(*world_));
    world_->Tick(1.f / 60.f);
    EXPECT_TRUE(world_->input.GetMouseButtonDown());
    EXPECT_EQ(world_->input.mousePosition(), Vec2(50.f, 60.f));
    EXPECT_TRUE(events->log.empty()) << events->log.front();
    window_->SetScriptedInput(false);
}

TEST_F(WindowTest, EscapeDoesNotQuitButClosingTheWindowDoes) {
    PushKey(SDLK_ESCAPE);
    // PumpEvents returns true while the program should go on and false once closing is requested.
    EXPECT_TRUE(window_->PumpEvents(*world_));
    PushKey(SDLK_F3);
    EXPECT_TRUE(window_->PumpEvents(*world_));
    EXPECT_TRUE(RenderSystem::Of(*world_).debugView());
    bool told = false;
    // The listener stores !on and told starts as false, so told becomes true only if the listener
    // is called with the view switched off.
    RenderSystem::Of(*world_).SetDebugViewListener([&](bool on) { told = !on; });
    PushKey(SDLK_F3);
    window_->PumpEvents(*world_);
    EXPECT_FALSE(RenderSystem::Of(*world_).debugView());
    EXPECT_TRUE(told);
    PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    EXPECT_FALSE(window_->PumpEvents(*world_));
    EXPECT_TRUE(window_->quitRequested());
}

TEST_F(WindowTest, DebugViewDrawsTheInstalledLines) {
    AddCamera({0, 0, -5}, {0, 0, 0});
    RenderSystem& rs = RenderSystem::Of(*world_);
    rs.SetDebugLineSource([](std::vector<DebugViewLine>& out) {
        // Two units at distance 5 span about 332 pixels around the centre, so column 270 crosses
        // the line near row 480.
        out.push_back({{-1, 0, 0}, {1, 0, 0}, Color(0, 1, 0, 1)});
    });
    // A one-pixel line: look for it in a short column across the middle.
    auto greenRows = [&] {
        int n = 0;
        for (int y = 470; y <= 490; ++y) n += Near(Pixel(270, y), Color(0, 1, 0, 1)) ? 1 : 0;
        return n;
    };
    // The source is already installed here, so zero green rows shows that the lines depend on the
    // debug view being on.
    Draw();
    EXPECT_EQ(greenRows(), 0);
    rs.SetDebugView(true);
    Draw();
    // At least one row is asked for, not exactly one, since rasterising may place the line on
    // either side of the middle.
    EXPECT_GE(greenRows(), 1);
}

}  // namespace
}  // namespace rendertest
