/*
 * Paints are either one fixed colour or a function of the point; both gradients reduce a point to
 * a single t and leave the blending to sample.
 */
#include "art/Paint.h"

#include <algorithm>

namespace art {

Paint::Paint(Rgba colour) : solid_(true), colour_(colour) {}

Rgba Paint::sample(const std::vector<Stop>& stops, float t) {
    if (stops.empty()) return {};
    if (t <= stops.front().first) return stops.front().second;
    if (t >= stops.back().first) return stops.back().second;
    std::size_t i = 1;
    while (stops[i].first < t) ++i;
    const auto& [t0, c0] = stops[i - 1];
    const auto& [t1, c1] = stops[i];
    const float u = t1 > t0 ? (t - t0) / (t1 - t0) : 1.f;
    const float a = c0.a + (c1.a - c0.a) * u;
    // Dividing by a zero alpha is impossible, so fully transparent blends mix the channels
    // directly.
    if (a <= 0.f) return {c0.r + (c1.r - c0.r) * u, c0.g + (c1.g - c0.g) * u, c0.b + (c1.b - c0.b) * u, 0.f};
    // Halfway from opaque red to transparent blue gives red at alpha 0.5, since the blue carries
    // no weight.
    auto ch = [&](float x0, float x1) { return (x0 * c0.a + (x1 * c1.a - x0 * c0.a) * u) / a; };
    return {ch(c0.r, c1.r), ch(c0.g, c1.g), ch(c0.b, c1.b), a};
}

Paint Paint::linear(Vec2 from, Vec2 to, std::vector<Stop> stops) {
    const Vec2 axis = to - from;
    // The floor avoids a division by zero when both ends coincide.
    const float len2 = std::max(dot(axis, axis), 1e-12f);
    return Paint(Fn([=, stops = std::move(stops)](Vec2 p) { return sample(stops, dot(p - from, axis) / len2); }));
}

Paint Paint::radial(Vec2 centre, float radius, std::vector<Stop> stops) {
    return Paint(Fn([=, stops = std::move(stops)](Vec2 p) { return sample(stops, length(p - centre) / radius); }));
}

}  // namespace art
