#pragma once
// One hit of a ray or sphere cast.
#include "engine/core/Math.h"

namespace engine {

class Collider;
class Rigidbody;
class Transform;

struct RaycastHit {
    Vec3 point{0.f};                  // world point of the hit
    Vec3 normal{0.f};                 // unit surface normal at the hit
    float distance = 0.f;             // from the cast origin along its direction
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;   // the collider's body; nullptr for a static collider
    Transform* transform = nullptr;   // the body's transform, else the collider's
};

}  // namespace engine
