#pragma once
// Signed distance functions: negative inside, positive outside, zero on the edge, in the units
// of the points given.
#include <vector>

#include "art/Vec2.h"

namespace art::sdf {

float circle(Vec2 p, Vec2 centre, float radius);
// Approximate for unequal radii (exact on the axes); good enough for one-pixel edges.
float ellipse(Vec2 p, Vec2 centre, Vec2 radii);
// A rectangle of half size `half` whose corners are rounded by `corner` (within the half size).
float roundedRect(Vec2 p, Vec2 centre, Vec2 half, float corner);
// Distance to the segment a-b (unsigned; subtract a radius for a capsule).
float segment(Vec2 p, Vec2 a, Vec2 b);
// A closed polygon, any winding, concave allowed (even-odd inside test).
float polygon(Vec2 p, const std::vector<Vec2>& points);
// A band of `width` along the circle of `radius` from `fromDeg` counter-clockwise to `toDeg`,
// with round ends.
float arc(Vec2 p, Vec2 centre, float radius, float fromDeg, float toDeg, float width);

// Fraction of a pixel covered by the inside of an edge at signed distance `d` from the pixel's
// centre, `pixel` being the size of one pixel in the same units: a one-pixel linear ramp.
float coverage(float d, float pixel = 1.f);
// 1 well inside, 0 beyond `softness` outside, smooth between: for shadows and glows.
float soft(float d, float softness);

}  // namespace art::sdf
