#pragma once
// What a fill puts down at each point: a solid colour, a gradient, or any function of the point
// (in the same frame coordinates as the shapes).
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

#include "art/Rgba.h"
#include "art/Vec2.h"

namespace art {

class Paint {
public:
    using Fn = std::function<Rgba(Vec2)>;
    using Stop = std::pair<float, Rgba>;

    Paint(Rgba colour);  // NOLINT: a colour is the common paint
    explicit Paint(Fn fn) : fn_(std::move(fn)) {}

    Rgba operator()(Vec2 p) const { return solid_ ? colour_ : fn_(p); }

    // Colour stops along from -> to (t = 0 at `from`, 1 at `to`); clamped past the ends.
    static Paint linear(Vec2 from, Vec2 to, std::vector<Stop> stops);
    static Paint linear(Vec2 from, Vec2 to, Rgba a, Rgba b) { return linear(from, to, {{0.f, a}, {1.f, b}}); }
    static Paint radial(Vec2 centre, float radius, std::vector<Stop> stops);
    // Colour at t among sorted stops, blended with premultiplied alpha so that fading stops keep
    // their hue.
    static Rgba sample(const std::vector<Stop>& stops, float t);

private:
    bool solid_ = false;
    Rgba colour_;
    Fn fn_;
};

}  // namespace art
