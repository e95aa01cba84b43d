#pragma once
// An axis-aligned rectangle that holds every point where a shape can cover anything; the
// canvas only visits pixels inside it. The default one is unbounded.
#include <algorithm>
#include <limits>

#include "art/Vec2.h"

namespace art {

struct Bounds {
    static constexpr float kInf = std::numeric_limits<float>::infinity();
    float x0 = -kInf, y0 = -kInf, x1 = kInf, y1 = kInf;

    static Bounds around(Vec2 c, Vec2 half) { return {c.x - half.x, c.y - half.y, c.x + half.x, c.y + half.y}; }
    bool unbounded() const { return x0 == -kInf || y0 == -kInf || x1 == kInf || y1 == kInf; }
    bool empty() const { return x1 < x0 || y1 < y0; }
    Bounds grown(float r) const { return {x0 - r, y0 - r, x1 + r, y1 + r}; }
    Bounds joined(const Bounds& o) const {
        return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
    }
    Bounds overlap(const Bounds& o) const {
        return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    }
    Bounds moved(Vec2 d) const { return {x0 + d.x, y0 + d.y, x1 + d.x, y1 + d.y}; }
    // Distance from p to the rectangle (0 inside it): no point of the shape is nearer.
    float distance(Vec2 p) const {
        const float dx = std::max({x0 - p.x, 0.f, p.x - x1}), dy = std::max({y0 - p.y, 0.f, p.y - y1});
        return length({dx, dy});
    }
};

}  // namespace art
