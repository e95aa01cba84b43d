#pragma once
// An axis-aligned rectangle in the local units of a rect transform (or in screen pixels).
#include "engine/core/Math.h"

namespace engine {

struct UiRect {
    Vec2 min{0.f};
    Vec2 size{0.f};

    Vec2 max() const { return min + size; }
    Vec2 center() const { return min + size * 0.5f; }
    float xMin() const { return min.x; }
    float yMin() const { return min.y; }
    float xMax() const { return min.x + size.x; }
    float yMax() const { return min.y + size.y; }
    float width() const { return size.x; }
    float height() const { return size.y; }
    // Edges count as inside, as a finger on the border of a button still presses it.
    bool Contains(Vec2 p) const {
        return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y;
    }
    bool Overlaps(const UiRect& o) const {
        return min.x < o.xMax() && o.min.x < xMax() && min.y < o.yMax() && o.min.y < yMax();
    }
    static UiRect FromMinMax(Vec2 lo, Vec2 hi) { return {lo, hi - lo}; }
    bool operator==(const UiRect&) const = default;
};

}  // namespace engine
