#pragma once
// A 2D region given by its signed distance function, with a conservative bounding rectangle.
// Coordinates are those of the canvas frame the shape is drawn in (y up, angles in degrees
// counter-clockwise from +x). Shapes combine by value: a | b union, a & b intersection,
// a - b subtraction.
#include <functional>
#include <vector>

#include "art/Bounds.h"
#include "art/Vec2.h"

namespace art {

class Shape {
public:
    using Distance = std::function<float(Vec2)>;

    Shape(Distance distance, Bounds bounds) : distance_(std::move(distance)), bounds_(bounds) {}

    float operator()(Vec2 p) const { return distance_(p); }
    const Bounds& bounds() const { return bounds_; }

    static Shape circle(Vec2 centre, float radius);
    static Shape ellipse(Vec2 centre, Vec2 radii);
    static Shape rect(Vec2 centre, Vec2 half, float corner = 0.f);
    // A band of `width` centred on the circle of `radius`.
    static Shape ring(Vec2 centre, float radius, float width);
    // Part of a ring from `fromDeg` counter-clockwise to `toDeg`, with round ends.
    static Shape arc(Vec2 centre, float radius, float fromDeg, float toDeg, float width);
    // A thick line with round ends.
    static Shape capsule(Vec2 a, Vec2 b, float radius);
    static Shape polyline(std::vector<Vec2> points, float radius);
    static Shape polygon(std::vector<Vec2> points);
    // A star of `points` tips at `outer`, valleys at `inner`, first tip at `rotationDeg`.
    static Shape star(Vec2 centre, float outer, float inner, int points, float rotationDeg = 90.f);
    // Everything on the side of the line through `point` that `outward` points away from.
    static Shape halfPlane(Vec2 point, Vec2 outward);

    // Union of many; parts far from a point are not evaluated there.
    static Shape unite(std::vector<Shape> parts);

    Shape operator|(const Shape& o) const;
    Shape operator&(const Shape& o) const;
    Shape operator-(const Shape& o) const;
    // Union that blends the seam over about `k` units, for blobby outlines.
    Shape smoothUnion(const Shape& o, float k) const;
    Shape grown(float r) const;  // negative shrinks
    Shape outline(float width) const;
    Shape moved(Vec2 d) const;
    Shape rotated(float deg, Vec2 pivot = {}) const;
    Shape scaled(float s, Vec2 pivot = {}) const;

private:
    Distance distance_;
    Bounds bounds_;
};

}  // namespace art
