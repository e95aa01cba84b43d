#pragma once
// The game window (SDL2) with its OpenGL 3.3 core context.
//
//   auto window = engine::Window::Create({});   // portrait 540 x 960, resizable
//   while (window->PumpEvents(world)) { world.Tick(dt); window->SwapBuffers(); pacer.EndFrame(...); }
//
// PumpEvents turns SDL events into world.input: the left mouse button and the first touch are
// the primary pointer, in drawable pixels with the origin at the bottom left; the drawable size
// goes to input.screenWidth/Height. Focus changes reach World::SetFocused, minimising and
// restoring World::SetPaused. Keys: F3 toggles the debug view, F11 fullscreen. Escape does not quit.
// Without a display SDL's offscreen driver still gives a GL context (through EGL).
#include <cstdint>
#include <memory>
#include <string>

struct SDL_Window;

namespace engine {

class World;
class GLDevice;

struct WindowOptions {
    std::string title = "stepback";
    int width = 540;
    int height = 960;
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
    bool fullscreen_ = false;
    bool scriptedInput_ = false;
    bool vSyncActive_ = false;
    int vSyncCount_ = -1;
    bool quit_ = false;
    bool minimised_ = false;
    bool pointerFromTouch_ = false;
    std::int64_t primaryFinger_ = -1;
};

}  // namespace engine
