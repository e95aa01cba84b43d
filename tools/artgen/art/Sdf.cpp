/*
 * Stateless geometry: the shape functions turn a point into a signed distance, and coverage and
 * soft turn such a distance into an opacity from 0 to 1.
 */
#include "art/Sdf.h"

#include <algorithm>
#include <cmath>

namespace art::sdf {

float circle(Vec2 p, Vec2 centre, float radius) { return length(p - centre) - radius; }

float ellipse(Vec2 p, Vec2 centre, Vec2 radii) {
    const Vec2 q = p - centre;
    const float k0 = length(q / radii);
    // At the centre the formula below would be 0 / 0; the nearest edge is the smaller radius away.
    if (k0 == 0.f) return -std::min(radii.x, radii.y);
    const float k1 = length(q / (radii * radii));
    return k0 * (k0 - 1.f) / k1;
}

float roundedRect(Vec2 p, Vec2 centre, Vec2 half, float corner) {
    // A corner larger than the smaller half size would bulge past the rectangle's sides.
    corner = std::clamp(corner, 0.f, std::min(half.x, half.y));
    const Vec2 q{std::fabs(p.x - centre.x) - half.x + corner, std::fabs(p.y - centre.y) - half.y + corner};
    const Vec2 outside{std::max(q.x, 0.f), std::max(q.y, 0.f)};
    // The first term counts outside the inner box, the second inside it; one of them is always
    // zero.
    return length(outside) + std::min(std::max(q.x, q.y), 0.f) - corner;
}

float segment(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 pa = p - a, ba = b - a;
    const float len2 = dot(ba, ba);
    // A segment of no length is treated as the point a.
    const float h = len2 > 0.f ? std::clamp(dot(pa, ba) / len2, 0.f, 1.f) : 0.f;
    return length(pa - ba * h);
}

float polygon(Vec2 p, const std::vector<Vec2>& v) {
    if (v.empty()) return 1e9f;
    float d2 = dot(p - v[0], p - v[0]);
    bool inside = false;
    for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
        const Vec2 e = v[j] - v[i], w = p - v[i];
        const float len2 = dot(e, e);
        const float h = len2 > 0.f ? std::clamp(dot(w, e) / len2, 0.f, 1.f) : 0.f;
        const Vec2 b = w - e * h;
        d2 = std::min(d2, dot(b, b));
        // Crossing test on a ray towards +x.
        const bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
        // The half-open comparison of y counts a vertex shared by two edges once, so a ray through
        // it does not flip the result wrongly.
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) inside = !inside;
    }
    const float d = std::sqrt(d2);
    return inside ? -d : d;
}

float arc(Vec2 p, Vec2 centre, float radius, float fromDeg, float toDeg, float width) {
    const float span = toDeg - fromDeg;
    const Vec2 q = p - centre;
    if (span >= 360.f) return std::fabs(length(q) - radius) - width * 0.5f;
    // Angles are measured from fromDeg and wrapped to 0..360, so arcs may cross the +x axis. From
    // 350 to 370, a point at 5 degrees gives -345, then 15, which is within the span of 20.
    float ang = std::atan2(q.y, q.x) * 180.f / kPi - fromDeg;
    ang = std::fmod(ang, 360.f);
    if (ang < 0.f) ang += 360.f;
    if (ang <= span) return std::fabs(length(q) - radius) - width * 0.5f;
    const Vec2 e0 = centre + direction(fromDeg) * radius, e1 = centre + direction(toDeg) * radius;
    return std::min(length(p - e0), length(p - e1)) - width * 0.5f;
}

float coverage(float d, float pixel) { return std::clamp(0.5f - d / pixel, 0.f, 1.f); }

float soft(float d, float softness) {
    // Zero softness means a hard edge and avoids the division below.
    if (softness <= 0.f) return d <= 0.f ? 1.f : 0.f;
    const float t = std::clamp(0.5f - d / (2.f * softness), 0.f, 1.f);
    return t * t * (3.f - 2.f * t);
}

}  // namespace art::sdf
