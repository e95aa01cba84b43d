#pragma once
// Math types of the engine. Axes: +X right, +Y up, +Z forward (a left-handed world, as in most
// game engines); positive rotation about +Y turns +Z toward +X. Angles in the API are degrees.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;
using Color = glm::vec4;  // r, g, b, a in 0..1

inline constexpr Vec3 kVecForward{0.f, 0.f, 1.f};
inline constexpr Vec3 kVecUp{0.f, 1.f, 0.f};
inline constexpr Vec3 kVecRight{1.f, 0.f, 0.f};
inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.f;
inline constexpr float kRad2Deg = 180.f / kPi;

inline const Quat kQuatIdentity{1.f, 0.f, 0.f, 0.f};

// Euler degrees applied Z, then X, then Y (roll, pitch, yaw), the usual game-engine order.
Quat EulerToQuat(const Vec3& degrees);
// Inverse of EulerToQuat; each component in [0, 360).
Vec3 QuatToEuler(const Quat& q);
// Rotation whose forward (+Z) points along `forward` with `up` as close to up as possible.
Quat LookRotation(const Vec3& forward, const Vec3& up = kVecUp);
Quat AngleAxis(float degrees, const Vec3& axis);
// Angle in degrees between two rotations.
float QuatAngle(const Quat& a, const Quat& b);
Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees);

float Clamp01(float v);
float Lerp(float a, float b, float t);           // t clamped to 0..1
float InverseLerp(float a, float b, float v);
float MoveTowards(float current, float target, float maxDelta);
Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDistance);
float DeltaAngle(float current, float target);   // shortest signed difference in degrees
float Repeat(float t, float length);
bool NearlyEqual(float a, float b, float eps = 1e-5f);

}  // namespace engine
