#pragma once
// The primary pointer (first touch or left mouse button) as seen by one frame.
// Screen positions are pixels with the origin at the bottom left of the screen; in a window
// the screen is its play area (the picture without the bars beside it, see Window.h).
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Input {
public:
    // This frame's state, fixed at the start of the frame.
    bool GetMouseButtonDown(int button = 0) const { return button == 0 && down_; }
    bool GetMouseButton(int button = 0) const { return button == 0 && held_; }
    bool GetMouseButtonUp(int button = 0) const { return button == 0 && up_; }
    Vec2 mousePosition() const { return position_; }
    int touchCount() const { return held_ ? 1 : 0; }
    bool multiTouchEnabled = true;

    // Sources (the platform window or a pointer script) queue events between frames.
    void QueueDown(Vec2 screenPos) { queue_.push_back({Kind::Down, screenPos}); }
    void QueueMove(Vec2 screenPos) { queue_.push_back({Kind::Move, screenPos}); }
    void QueueUp(Vec2 screenPos) { queue_.push_back({Kind::Up, screenPos}); }
    void QueueUp() { queue_.push_back({Kind::Up, position_}); }

    // Applies the queued events: a press and a release in one frame both show.
    void BeginFrame() {
        down_ = up_ = false;
        for (const Event& e : queue_) {
            position_ = e.pos;
            if (e.kind == Kind::Down && !held_) { down_ = true; held_ = true; }
            else if (e.kind == Kind::Up && held_) { up_ = true; held_ = false; }
        }
        queue_.clear();
    }

    // Screen size in pixels (the window's play area, or the headless runner's size).
    int screenWidth = 540;
    int screenHeight = 960;

private:
    enum class Kind { Down, Move, Up };
    struct Event { Kind kind; Vec2 pos; };
    std::vector<Event> queue_;
    Vec2 position_{0.f};
    bool down_ = false, held_ = false, up_ = false;
};

}  // namespace engine
