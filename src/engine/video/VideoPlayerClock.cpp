// The player's frame clock, the same in the desktop and the browser build.
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/video/VideoPlayer.h"

namespace engine {

bool VideoPlayer::AdvanceClock() {
    clock_ += double(gameObject().scene().world().time.unscaledDeltaTime);
    long long due = (long long)std::floor(clock_ / period_ + 1e-9);
    // Catch up at most a few frames in one update: a long hitch skips ahead instead of racing.
    if (due > due_ + 4) {
        due = due_ + 4;
        clock_ = double(due) * period_;
    }
    if (!isLooping && due >= frameCount_) {
        due_ = frameCount_ - 1;
        frame_ = frameCount_;
        playing_ = false;
        return false;
    }
    due_ = due;
    frame_ = int(due % frameCount_) + 1;
    return true;
}

}  // namespace engine
