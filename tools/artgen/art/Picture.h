#pragma once
// One picture of the game: its manifest entry and how to draw it.
#include <array>
#include <functional>
#include <string>

#include "art/Canvas.h"

namespace art {

struct Picture {
    std::string name;  // file is name + ".png"
    int width = 0, height = 0;
    // What the picture is for; "icon" pictures keep their corners clear.
    std::string kind;
    Vec2 pivot{0.5f, 0.5f};                // 0..1 of the size, from the bottom-left corner
    std::array<int, 4> border{0, 0, 0, 0};  // nine-slice pixels: left, bottom, right, top
    float pixelsPerUnit = 100.f;
    std::function<void(Canvas&)> draw;

    std::string file() const { return name + ".png"; }
    bool nineSlice() const { return border[0] || border[1] || border[2] || border[3]; }
};

}  // namespace art
