/*
 * Implements the rotation helpers on top of GLM and the scalar helpers for interpolation, stepping
 * and wrapping. Degrees are converted to radians at the GLM calls. Much of the code handles
 * degenerate input, such as zero-length directions, equal bounds and rounding at the ends of a
 * range.
 */
#include "engine/core/Math.h"

#include <algorithm>
#include <cmath>
#include <glm/gtx/euler_angles.hpp>

namespace engine {

Quat AngleAxis(float degrees, const Vec3& axis) {
    return glm::angleAxis(degrees * kDeg2Rad, glm::normalize(axis));
}

Quat EulerToQuat(const Vec3& d) {
    return AngleAxis(d.y, kVecUp) * AngleAxis(d.x, kVecRight) * AngleAxis(d.z, kVecForward);
}

Vec3 QuatToEuler(const Quat& q) {
    float y = 0, x = 0, z = 0;
    glm::extractEulerAngleYXZ(glm::mat4_cast(glm::normalize(q)), y, x, z);
    Vec3 r{x * kRad2Deg, y * kRad2Deg, z * kRad2Deg};
    for (int i = 0; i < 3; ++i) {
        r[i] = Repeat(r[i], 360.f);
        // Keeps rounding noise around zero from showing as almost a full turn: -0.0001 wraps to
        // about 359.9999 and becomes 0.
        if (r[i] > 359.9995f) r[i] = 0.f;
        if (std::fabs(r[i]) < 5e-4f) r[i] = 0.f;
    }
    return r;
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
    float len = glm::length(forward);
    if (len < 1e-6f) return kQuatIdentity;
    Vec3 f = forward / len;
    Vec3 r = glm::cross(up, f);
    // When `up` is parallel to `forward` the cross product vanishes, so another axis stands in:
    // world up, or right if forward is itself nearly vertical.
    if (glm::length(r) < 1e-6f) r = glm::cross(std::fabs(f.y) < 0.99f ? kVecUp : kVecRight, f);
    r = glm::normalize(r);
    Vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);  // columns: right, up, forward
    return glm::normalize(glm::quat_cast(m));
}

float QuatAngle(const Quat& a, const Quat& b) {
    // A quaternion and its negative are the same rotation, hence the absolute value; the cap keeps
    // acos within its domain.
    float d = std::min(std::fabs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.f);
    // Differences below roughly 0.16 degrees count as 0, which makes RotateTowards finish exactly
    // on its target.
    return d > 1.f - 1e-6f ? 0.f : 2.f * std::acos(d) * kRad2Deg;
}

Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
    float angle = QuatAngle(from, to);
    if (angle <= 1e-4f) return to;
    // With 90 degrees to go and a limit of 30, t is 1/3; the cap at 1 prevents overshoot.
    float t = std::min(1.f, maxDegrees / angle);
    return glm::normalize(glm::slerp(from, to, t));
}

float Clamp01(float v) { return std::clamp(v, 0.f, 1.f); }
float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
float InverseLerp(float a, float b, float v) { return a == b ? 0.f : Clamp01((v - a) / (b - a)); }
float MoveTowards(float c, float t, float m) {
    if (std::fabs(t - c) <= m) return t;
    return c + (t > c ? m : -m);
}
Vec3 MoveTowards(const Vec3& c, const Vec3& t, float m) {
    Vec3 d = t - c;
    float len = glm::length(d);
    if (len <= m || len < 1e-9f) return t;
    return c + d / len * m;
}
float Repeat(float t, float length) {
    // floor makes negatives wrap upward: -30 with length 360 gives 330. The length must be
    // positive, and the clamp absorbs rounding.
    return std::clamp(t - std::floor(t / length) * length, 0.f, length);
}
float DeltaAngle(float current, float target) {
    float d = Repeat(target - current, 360.f);
    // From 350 to 10 the wrapped difference is 20; from 10 to 350 it is 340, which becomes -20.
    if (d > 180.f) d -= 360.f;
    return d;
}
bool NearlyEqual(float a, float b, float eps) { return std::fabs(a - b) <= eps; }

}  // namespace engine
