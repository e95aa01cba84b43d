/*
 * Each shape is a closure computing distance, paired with a box that must enclose it. Operations
 * wrap copies of their operands, so a result stays valid after the originals are gone. Transforms
 * leave the wrapped function alone and map the query point backwards instead. Unions skip parts by
 * their boxes, so a box that is too small gives wrong distances, while one that is too large only
 * costs time.
 */
#include "art/Shape.h"

#include <algorithm>
#include <cmath>

#include "art/Sdf.h"

namespace art {

namespace {
Bounds pointsBounds(const std::vector<Vec2>& pts) {
    // Starts inside out so that the first point joined sets all four sides.
    Bounds b{Bounds::kInf, Bounds::kInf, -Bounds::kInf, -Bounds::kInf};
    for (Vec2 p : pts) b = b.joined({p.x, p.y, p.x, p.y});
    return b;
}
}  // namespace

Shape Shape::circle(Vec2 c, float r) {
    return {[=](Vec2 p) { return sdf::circle(p, c, r); }, Bounds::around(c, {r, r})};
}

Shape Shape::ellipse(Vec2 c, Vec2 radii) {
    return {[=](Vec2 p) { return sdf::ellipse(p, c, radii); }, Bounds::around(c, radii)};
}

Shape Shape::rect(Vec2 c, Vec2 half, float corner) {
    return {[=](Vec2 p) { return sdf::roundedRect(p, c, half, corner); }, Bounds::around(c, half)};
}

Shape Shape::ring(Vec2 c, float r, float width) {
    const float outer = r + width * 0.5f;
    return {[=](Vec2 p) { return std::fabs(length(p - c) - r) - width * 0.5f; }, Bounds::around(c, {outer, outer})};
}

Shape Shape::arc(Vec2 c, float r, float fromDeg, float toDeg, float width) {
    const float outer = r + width * 0.5f;
    // The box is that of the full ring, whatever the span: loose for short arcs but still
    // enclosing.
    return {[=](Vec2 p) { return sdf::arc(p, c, r, fromDeg, toDeg, width); }, Bounds::around(c, {outer, outer})};
}

Shape Shape::capsule(Vec2 a, Vec2 b, float radius) {
    return {[=](Vec2 p) { return sdf::segment(p, a, b) - radius; }, pointsBounds({a, b}).grown(radius)};
}

Shape Shape::polyline(std::vector<Vec2> pts, float radius) {
    // Must be computed before the points are moved into the closure.
    const Bounds b = pointsBounds(pts).grown(radius);
    return {[pts = std::move(pts), radius](Vec2 p) {
                float d = 1e9f;
                // A single point has no segments, so it is handled apart and becomes a disc.
                if (pts.size() == 1) d = length(p - pts[0]);
                for (std::size_t i = 1; i < pts.size(); ++i) d = std::min(d, sdf::segment(p, pts[i - 1], pts[i]));
                return d - radius;
            },
            b};
}

Shape Shape::polygon(std::vector<Vec2> pts) {
    const Bounds b = pointsBounds(pts);
    return {[pts = std::move(pts)](Vec2 p) { return sdf::polygon(p, pts); }, b};
}

Shape Shape::star(Vec2 c, float outer, float inner, int points, float rotationDeg) {
    std::vector<Vec2> pts;
    for (int i = 0; i < points * 2; ++i) {
        // Tips and valleys alternate, so five points make ten vertices 36 degrees apart.
        const float a = rotationDeg + 180.f * static_cast<float>(i) / static_cast<float>(points);
        pts.push_back(c + direction(a) * (i % 2 == 0 ? outer : inner));
    }
    return polygon(std::move(pts));
}

Shape Shape::halfPlane(Vec2 point, Vec2 outward) {
    // Only a unit normal makes the dot product a true distance.
    const Vec2 n = normalize(outward);
    return {[=](Vec2 p) { return dot(p - point, n); }, Bounds{}};
}

Shape Shape::unite(std::vector<Shape> parts) {
    Bounds b{Bounds::kInf, Bounds::kInf, -Bounds::kInf, -Bounds::kInf};
    for (const Shape& s : parts) b = b.joined(s.bounds());
    return {[parts = std::move(parts)](Vec2 p) {
                float d = 1e9f;
                for (const Shape& s : parts) {
                    // Outside a part's box its distance is at least the box's; inside, evaluate.
                    const float box = s.bounds().distance(p);
                    // With d at 3, a part whose box is 5 away cannot lower the minimum. The test
                    // for box > 0 matters once d is negative: inside a box the distance is 0, yet
                    // the part may still reach deeper than d.
                    if (box > 0.f && box >= d) continue;
                    d = std::min(d, s(p));
                }
                return d;
            },
            b};
}

Shape Shape::operator|(const Shape& o) const {
    return {[a = *this, b = o](Vec2 p) {
                const float da = a(p);
                const float box = b.bounds().distance(p);
                return box > 0.f && box >= da ? da : std::min(da, b(p));
            },
            bounds_.joined(o.bounds_)};
}

Shape Shape::operator&(const Shape& o) const {
    return {[a = *this, b = o](Vec2 p) { return std::max(a(p), b(p)); }, bounds_.overlap(o.bounds_)};
}

Shape Shape::operator-(const Shape& o) const {
    // Subtracting never adds area, so the box of the left operand still holds.
    return {[a = *this, b = o](Vec2 p) { return std::max(a(p), -b(p)); }, bounds_};
}

Shape Shape::smoothUnion(const Shape& o, float k) const {
    return {[a = *this, b = o, k](Vec2 p) {
                const float da = a(p), db = b(p);
                // h reaches 1 when a is nearer by k or more and 0 when b is, leaving the plain
                // distance there. At equal distances h is 0.5 and the result drops by k / 4, which
                // is why the box grows by that much. k must not be zero.
                const float h = std::clamp(0.5f + 0.5f * (db - da) / k, 0.f, 1.f);
                return db + (da - db) * h - k * h * (1.f - h);
            },
            bounds_.joined(o.bounds_).grown(k * 0.25f)};
}

Shape Shape::grown(float r) const {
    // Shrinking keeps the old box, which still encloses the result.
    return {[a = *this, r](Vec2 p) { return a(p) - r; }, r > 0.f ? bounds_.grown(r) : bounds_};
}

Shape Shape::outline(float width) const {
    return {[a = *this, w = width * 0.5f](Vec2 p) { return std::fabs(a(p)) - w; }, bounds_.grown(width * 0.5f)};
}

Shape Shape::moved(Vec2 d) const {
    return {[a = *this, d](Vec2 p) { return a(p - d); }, bounds_.moved(d)};
}

Shape Shape::rotated(float deg, Vec2 pivot) const {
    Bounds b = bounds_;
    if (!b.unbounded()) {
        std::vector<Vec2> corners;
        // Any corner can become the outermost one, so all four are turned: a 2 by 2 box at 45
        // degrees becomes about 2.83 wide.
        for (Vec2 c : {Vec2{b.x0, b.y0}, Vec2{b.x1, b.y0}, Vec2{b.x0, b.y1}, Vec2{b.x1, b.y1}})
            corners.push_back(pivot + rotate(c - pivot, deg));
        b = pointsBounds(corners);
    }
    return {[a = *this, deg, pivot](Vec2 p) { return a(pivot + rotate(p - pivot, -deg)); }, b};
}

Shape Shape::scaled(float s, Vec2 pivot) const {
    Bounds b = bounds_;
    if (!b.unbounded()) {
        b = pointsBounds({pivot + (Vec2{b.x0, b.y0} - pivot) * s, pivot + (Vec2{b.x1, b.y1} - pivot) * s});
    }
    // Multiplying by s brings the distance back to outer units. A unit circle scaled by 3, seen
    // from 6 away, gives 6 / 3 - 1 = 1, then 3, which is 6 - 3. s must not be zero.
    return {[a = *this, s, pivot](Vec2 p) { return a(pivot + (p - pivot) / s) * s; }, b};
}

}  // namespace art
