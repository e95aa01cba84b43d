#pragma once
// How a drawing's own coordinates sit on the canvas: a point u of the drawing lands on pixel
// origin + (u.x, -u.y) * scale, so drawings are written y up in any unit they like.
#include "art/Bounds.h"
#include "art/Vec2.h"

namespace art {

struct Frame {
    Vec2 origin;        // canvas pixels (y down, from the top-left corner) of the drawing's (0, 0)
    float scale = 1.f;  // pixels per drawing unit

    Vec2 toLocal(Vec2 pixel) const { return {(pixel.x - origin.x) / scale, (origin.y - pixel.y) / scale}; }
    Vec2 toPixel(Vec2 local) const { return {origin.x + local.x * scale, origin.y - local.y * scale}; }
    Bounds toPixel(const Bounds& b) const {
        if (b.unbounded()) return {};
        return {origin.x + b.x0 * scale, origin.y - b.y1 * scale, origin.x + b.x1 * scale, origin.y - b.y0 * scale};
    }
    // Pixel coordinates with y up from the bottom-left corner of a canvas `height` tall.
    static Frame pixelsUp(int height) { return {{0.f, static_cast<float>(height)}, 1.f}; }
    // -1..1 across the shorter side, centred.
    static Frame unit(int width, int height) {
        const float half = static_cast<float>(width < height ? width : height) * 0.5f;
        return {{width * 0.5f, height * 0.5f}, half};
    }
};

}  // namespace art
