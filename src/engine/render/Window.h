#pragma once
// The game window (SDL2) with its OpenGL 3.3 core context.
//
//   auto window = engine::Window::Create({});   // portrait 540 x 960, resizable
//   while (window->PumpEvents(world)) { world.Tick(dt); window->SwapBuffers(); pacer.EndFrame(...); }
//
// The picture fills the play area: the whole drawable (the backbuffer, in pixels, which a
// display's scale factor makes larger than the window's size), or, when the drawable is wider
// than WindowOptions::maxAspect, a centred strip of that aspect with bars at the sides. The
// size is read again on every pump, so full screen, resizes and scale changes show at once.
//
// PumpEvents turns SDL events into world.input: the left mouse button and the first touch are
// the primary pointer, in play-area pixels with the origin at its bottom left (a press that
// lands on a bar is ignored; a drag may leave the area); the play area's size goes to
// input.screenWidth/Height. Focus changes reach World::SetFocused, minimising and restoring
// World::SetPaused. Keys: F3 toggles the debug view, F11 fullscreen. Escape does not quit.
// Without a display SDL's offscreen driver still gives a GL context (through EGL).
#include <cstdint>
#include <memory>
#include <string>

struct SDL_Window;

namespace engine {

class World;
class GLDevice;
class Input;

// The part of a drawable the picture fills, in drawable pixels from the bottom left.
struct PlayArea {
    int x = 0, y = 0, width = 1, height = 1;
    bool operator==(const PlayArea&) const = default;
};
// All of a drawable of `width` x `height` pixels, or, when it is wider than `maxAspect`
// (width / height; 0 or less: no limit), the centred strip of that aspect.
PlayArea FitPlayArea(int width, int height, float maxAspect);

struct WindowOptions {
    std::string title = "stepback";
    int width = 540;   // the window's size in screen units (not in full screen)
    int height = 960;
    float maxAspect = 0.f;  // widest play area (width / height); 0: the whole drawable
    bool resizable = true;
    bool fullscreen = false;
    bool hidden = false;  // tests and benchmarks draw without showing a window
    int vSyncCount = 1;   // 0: off
    // A replayed run takes its pointer from its script alone: the window system's pointer,
    // touch, focus and minimise events arrive whenever that system gets round to them (the
    // pointer resting inside a new window reports a move some frames in, sooner or later as the
    // machine is busy), so they would make frame N of a replay a different moment from run to
    // run. Quit, resize and the F3/F11 keys still go through.
    bool scriptedInput = false;
};

class Window {
public:
    // nullptr (with the reason in `error`) when SDL or the GL context cannot be set up.
    static std::unique_ptr<Window> Create(const WindowOptions& options, std::string* error = nullptr);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Handles every pending event. False once the window was asked to close.
    bool PumpEvents(World& world);
    void SwapBuffers();

    int drawableWidth() const { return drawableW_; }
    int drawableHeight() const { return drawableH_; }
    const PlayArea& playArea() const { return area_; }
    void SetMaxAspect(float maxAspect);
    // Reads the drawable size now and writes the play area's size to `input` (the size the
    // first scene's components see on creation, before any event was pumped).
    void ReportSize(Input& input);
    bool fullscreen() const { return fullscreen_; }
    void SetFullscreen(bool on);
    // Swap interval from AppSettings::vSyncCount; false if the driver refused it.
    bool SetVSync(int vSyncCount);
    bool vSyncActive() const { return vSyncActive_; }
    bool quitRequested() const { return quit_; }
    void SetScriptedInput(bool on) { scriptedInput_ = on; }  // see WindowOptions::scriptedInput
    SDL_Window* sdlWindow() const { return window_; }

private:
    Window() = default;
    void UpdateDrawableSize();

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    std::unique_ptr<GLDevice> device_;
    int drawableW_ = 0, drawableH_ = 0;
    float maxAspect_ = 0.f;
    int windowedX_ = 0, windowedY_ = 0, windowedW_ = 540, windowedH_ = 960;  // to come back to
    PlayArea area_;
    bool fullscreen_ = false;
    bool scriptedInput_ = false;
    bool vSyncActive_ = false;
    int vSyncCount_ = -1;
    bool quit_ = false;
    bool minimised_ = false;
    std::int64_t primaryFinger_ = -1;
};

}  // namespace engine
