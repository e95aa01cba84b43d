/*
 * Small value type and helpers for the 2D geometry of the drawing code. Vectors are passed and
 * returned by value, and no function keeps state. Angles are given in degrees, and direction and
 * rotate convert them through radians.
 */
#pragma once
// A point or offset on a picture, in pixels.
#include <cmath>

namespace art {

struct Vec2 {
    float x = 0.f, y = 0.f;

    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    // Multiplies and divides component by component, for scaling x and y separately; dot gives the
    // scalar product.
    constexpr Vec2 operator*(Vec2 o) const { return {x * o.x, y * o.y}; }
    constexpr Vec2 operator/(Vec2 o) const { return {x / o.x, y / o.y}; }
    Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
};

constexpr float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
constexpr float cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
inline float length(Vec2 a) { return std::sqrt(dot(a, a)); }
// A zero vector stays zero instead of dividing by zero, so the result has length 1 or 0.
inline Vec2 normalize(Vec2 a) {
    const float l = length(a);
    return l > 0.f ? a / l : Vec2{};
}
constexpr float kPi = 3.14159265358979f;
constexpr float radians(float deg) { return deg * kPi / 180.f; }
// Unit vector at `deg` degrees counter-clockwise from +x (y up).
inline Vec2 direction(float deg) { return {std::cos(radians(deg)), std::sin(radians(deg))}; }
// Turns around the origin, counter-clockwise with y up: (1, 0) by 90 degrees becomes (0, 1).
inline Vec2 rotate(Vec2 p, float deg) {
    const float c = std::cos(radians(deg)), s = std::sin(radians(deg));
    return {c * p.x - s * p.y, s * p.x + c * p.y};
}

}  // namespace art
