/*
 * Opens an SDL window with an OpenGL context, tracks how much of it the picture fills, and turns
 * SDL events into pointer, focus and pause calls on the world. Create sets things up in a fixed
 * order (video subsystem, GL attributes, window, context, device) and the destructor takes them
 * down in reverse. UpdateDrawableSize recomputes the drawable size and play area together and
 * passes both to the device, so the resize, full-screen and aspect paths go through it. PumpEvents
 * refreshes the size, converts pointer events with it, and reports it to the input once the queue
 * is empty.
 */
#include "engine/render/Window.h"
#include "engine/platform/StartupTimings.h"

#include <SDL2/SDL.h>
#include <malloc.h>
#ifdef __EMSCRIPTEN__
#include <emscripten/html5.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/World.h"
#include "engine/platform/Log.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/gl/GLDevice.h"

namespace engine {

// Sizes below 1 are raised to 1, so a collapsed drawable still gives a usable area. Example: 1920
// x 1080 with maxAspect 0.5625 gives 1080 * 0.5625 = 607.5, rounded to a width of 608, and x =
// (1920 - 608) / 2 = 656.
PlayArea FitPlayArea(int width, int height, float maxAspect) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    PlayArea a{0, 0, width, height};
    // Only the width is ever reduced: a drawable narrower than the aspect keeps its full size and
    // gets no bars above or below.
    if (maxAspect > 0.f && float(width) > float(height) * maxAspect) {
        // The clamp keeps a very small aspect from rounding to a width of 0.
        a.width = std::clamp(int(std::lround(double(height) * double(maxAspect))), 1, width);
        a.x = (width - a.width) / 2;
    }
    return a;
}

std::unique_ptr<Window> Window::Create(const WindowOptions& options, std::string* error) {
    // The SDL error text is taken before the caller's half-built window is destroyed, since the
    // SDL calls in its destructor could replace it.
    auto fail = [&](const std::string& what) -> std::unique_ptr<Window> {
        std::string e = what + ": " + SDL_GetError();
        if (error) *error = e;
        log::Error("window: " + e);
        return nullptr;
    };
    // A software GL driver (llvmpipe) allocates and frees its vertex storage on every draw;
    // with the default trim threshold the heap top went back to the system and came back
    // zero-filled each frame, hundreds of page faults per frame. Keep up to 64 MB instead.
#ifndef __EMSCRIPTEN__
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail("SDL video");
    // Touches are read as touches; SDL's mouse events made from them are ignored below.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
#ifdef __EMSCRIPTEN__
    // WebGL 2: OpenGL ES 3.0.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
    // Like the version and profile, these must be set before SDL_CreateWindow, which chooses the
    // pixel format from them.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

    timings::Scope timing(timings::kWindow);
    std::unique_ptr<Window> w(new Window());
    // High DPI lets the drawable have more pixels than the window has screen units, so mouse
    // positions need scaling in PumpEvents.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    int width = options.width, height = options.height;
#ifdef __EMSCRIPTEN__
    // In the page the window is the canvas, as large as the page laid it out.
    double cssW = 0, cssH = 0;
    // If the query fails or the canvas has no size yet, the size from the options stays.
    if (emscripten_get_element_css_size("#canvas", &cssW, &cssH) == EMSCRIPTEN_RESULT_SUCCESS && cssW >= 1 && cssH >= 1) {
        width = int(cssW);
        height = int(cssH);
    }
#endif
    w->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  width, height, flags);
    if (!w->window_) return fail("window");
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (!w->context_) return fail("OpenGL 3.3 core context");
    SDL_GL_MakeCurrent(w->window_, static_cast<SDL_GLContext>(w->context_));
    w->scriptedInput_ = options.scriptedInput;
    // Set before the first UpdateDrawableSize, which fits the play area with it.
    w->maxAspect_ = options.maxAspect;
    w->device_ = std::make_unique<GLDevice>();
    if (options.fullscreen) w->SetFullscreen(true);
    w->UpdateDrawableSize();
    w->SetVSync(options.vSyncCount);
    return w;
}

Window::~Window() {
    if (context_) {
        SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
        // GL objects must be deleted while their context exists and is current, so the device goes
        // before the context. The null checks let this also clean up after a Create that failed
        // half way.
        device_.reset();
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    }
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::UpdateDrawableSize() {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    // A minimum of 1 keeps the size usable for the play area and the pointer scale.
    drawableW_ = w > 0 ? w : 1;
    drawableH_ = h > 0 ? h : 1;
    area_ = FitPlayArea(drawableW_, drawableH_, maxAspect_);
    if (device_) {
        device_->SetDrawableSize(drawableW_, drawableH_);
        device_->SetViewRect(area_.x, area_.y, area_.width, area_.height);
    }
}

// The input gets the play area's size rather than the drawable's, so it matches the range of the
// pointer positions queued in PumpEvents.
void Window::ReportSize(Input& input) {
    UpdateDrawableSize();
    input.screenWidth = area_.width;
    input.screenHeight = area_.height;
}

void Window::SetFullscreen(bool on) {
    // Without this, a second call with true would overwrite the saved windowed rectangle with the
    // full-screen one.
    if (on == fullscreen_) return;
    if (on) {
        SDL_GetWindowPosition(window_, &windowedX_, &windowedY_);
        SDL_GetWindowSize(window_, &windowedW_, &windowedH_);
        // Without a window manager the full-screen request is ignored: SDL then reports the
        // display's size while the window keeps its own, and the frame lands in a corner. So
        // the window first covers the display itself, borderless; a window manager then only
        // confirms the full-screen state.
        SDL_Rect bounds;
        // A failed index query returns a negative number; the first display is used then.
        if (SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window_), 0), &bounds) == 0) {
            SDL_SetWindowBordered(window_, SDL_FALSE);
            SDL_SetWindowPosition(window_, bounds.x, bounds.y);
            SDL_SetWindowSize(window_, bounds.w, bounds.h);
        }
        SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
        fullscreen_ = true;
    } else {
        // Full screen is left first, so the border, size and position calls act on an ordinary
        // window.
        SDL_SetWindowFullscreen(window_, 0);
        SDL_SetWindowBordered(window_, SDL_TRUE);
        SDL_SetWindowSize(window_, windowedW_, windowedH_);
        SDL_SetWindowPosition(window_, windowedX_, windowedY_);
        fullscreen_ = false;
    }
    UpdateDrawableSize();
}

void Window::SetMaxAspect(float maxAspect) {
    maxAspect_ = maxAspect;
    UpdateDrawableSize();
}

bool Window::SetVSync(int vSyncCount) {
    // PumpEvents calls this on every pump, so an unchanged count must cost nothing. vSyncCount_
    // starts at -1, so the first call reaches SDL even when it asks for 0.
    if (vSyncCount == vSyncCount_) return true;
    vSyncCount_ = vSyncCount;
    // Counts above 1 also give a swap interval of 1.
    bool ok = SDL_GL_SetSwapInterval(vSyncCount > 0 ? 1 : 0) == 0;
    // Without a real display nothing paces the swap, whatever the driver accepted.
    const char* driver = SDL_GetCurrentVideoDriver();
    bool offscreen = driver && std::strcmp(driver, "offscreen") == 0;
    vSyncActive_ = ok && vSyncCount > 0 && !offscreen;
    return ok;
}

namespace {

// What a replayed run leaves out: the window system's own pointer and its focus and visibility.
bool IgnoredWhenScripted(const SDL_Event& e) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN: case SDL_MOUSEBUTTONUP: case SDL_MOUSEMOTION: case SDL_MOUSEWHEEL:
        case SDL_FINGERDOWN: case SDL_FINGERUP: case SDL_FINGERMOTION:
        case SDL_APP_WILLENTERBACKGROUND: case SDL_APP_DIDENTERFOREGROUND:
            return true;
        // Close and size changes take the default branch and are still handled in a scripted run.
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_GAINED: case SDL_WINDOWEVENT_FOCUS_LOST:
                case SDL_WINDOWEVENT_MINIMIZED: case SDL_WINDOWEVENT_RESTORED: case SDL_WINDOWEVENT_MAXIMIZED:
                case SDL_WINDOWEVENT_SHOWN: case SDL_WINDOWEVENT_HIDDEN:
                case SDL_WINDOWEVENT_ENTER: case SDL_WINDOWEVENT_LEAVE:
                    return true;
                default: return false;
            }
        default: return false;
    }
}

}  // namespace

bool Window::PumpEvents(World& world) {
    SetVSync(world.app.vSyncCount);
    Input& input = world.input;
    UpdateDrawableSize();
    int winW = 1, winH = 1;
    SDL_GetWindowSize(window_, &winW, &winH);
    // Window points (top-left origin, screen units) and touches (fractions of the window) to
    // play-area pixels from its bottom left.
    auto toArea = [&](float drawableX, float drawableYFromTop) {
        // Shifts by the area's corner and turns the y axis over. With a 1080 high drawable and an
        // area at x 656, y 0, the point 1000 across and 80 from the top becomes (344, 1000).
        return Vec2(drawableX - float(area_.x), float(drawableH_) - drawableYFromTop - float(area_.y));
    };
    auto fromWindow = [&](int x, int y) {
        // A window 540 units wide with a 1080 pixel drawable gives a factor of 2.
        float sx = float(drawableW_) / float(std::max(winW, 1));
        float sy = float(drawableH_) / float(std::max(winH, 1));
        return toArea(float(x) * sx, float(y) * sy);
    };
    auto fromTouch = [&](float x, float y) { return toArea(x * float(drawableW_), y * float(drawableH_)); };
    auto inArea = [&](Vec2 p) {
        return p.x >= 0.f && p.y >= 0.f && p.x < float(area_.width) && p.y < float(area_.height);
    };

    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (scriptedInput_ && IgnoredWhenScripted(e)) continue;
        switch (e.type) {
            // The rest of the batch is still handled. quit_ is not cleared again, so later pumps
            // return false too.
            case SDL_QUIT: quit_ = true; break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_CLOSE: quit_ = true; break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                    case SDL_WINDOWEVENT_RESIZED: UpdateDrawableSize(); break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED: world.SetFocused(true); break;
                    case SDL_WINDOWEVENT_FOCUS_LOST: world.SetFocused(false); break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                        // Several events can report the same change; minimised_ lets one of them
                        // through, so the world is told once.
                        if (!minimised_) { minimised_ = true; world.SetPaused(true); }
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_MAXIMIZED:
                    case SDL_WINDOWEVENT_SHOWN:
                        // SDL also sends the shown event for a new window; with minimised_ false
                        // it does nothing.
                        if (minimised_) { minimised_ = false; world.SetPaused(false); }
                        break;
                    default: break;
                }
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                if (!minimised_) { minimised_ = true; world.SetPaused(true); }
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                if (minimised_) { minimised_ = false; world.SetPaused(false); }
                break;
            case SDL_KEYDOWN:
                // Key repeat would make a held F11 switch full screen back and forth.
                if (e.key.repeat) break;
                if (e.key.keysym.sym == SDLK_F3) {
                    RenderSystem& rs = RenderSystem::Of(world);
                    rs.SetDebugView(!rs.debugView());
                } else if (e.key.keysym.sym == SDLK_F11) {
                    SetFullscreen(!fullscreen_);
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                // Mouse events that SDL makes from touches are dropped, as the finger events
                // already report them.
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                if (Vec2 p = fromWindow(e.button.x, e.button.y); inArea(p)) input.QueueDown(p);
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                // Not tested against the area: a drag that ends on a bar must still release the
                // pointer.
                input.QueueUp(fromWindow(e.button.x, e.button.y));
                break;
            case SDL_MOUSEMOTION:
                // While a finger steers, a moving mouse must not pull the pointer away from it.
                if (e.motion.which == SDL_TOUCH_MOUSEID || primaryFinger_ >= 0) break;
                input.QueueMove(fromWindow(e.motion.x, e.motion.y));
                break;
            case SDL_FINGERDOWN:
                if (primaryFinger_ >= 0) break;  // only the first finger steers
                // A finger that lands on a bar does not become the primary one, so the next finger
                // can.
                if (Vec2 p = fromTouch(e.tfinger.x, e.tfinger.y); inArea(p)) {
                    primaryFinger_ = std::int64_t(e.tfinger.fingerId);
                    input.QueueDown(p);
                }
                break;
            case SDL_FINGERMOTION:
                if (std::int64_t(e.tfinger.fingerId) != primaryFinger_) break;
                input.QueueMove(fromTouch(e.tfinger.x, e.tfinger.y));
                break;
            case SDL_FINGERUP:
                if (std::int64_t(e.tfinger.fingerId) != primaryFinger_) break;
                input.QueueUp(fromTouch(e.tfinger.x, e.tfinger.y));
                // Other fingers still down do not take over; the role goes to the next one that
                // touches down inside the area.
                primaryFinger_ = -1;
                break;
            default: break;
        }
    }
    // The size may have changed in this batch of events (full screen, a resize).
    ReportSize(input);
    return !quit_;
}

void Window::SwapBuffers() { SDL_GL_SwapWindow(window_); }

}  // namespace engine
