#pragma once
// What OnCollisionEnter is told about the other side of a new solid contact.
#include "engine/core/Math.h"

namespace engine {

class Collider;
class GameObject;
class Rigidbody;

struct Collision {
    Collider* collider = nullptr;      // the other collider
    GameObject* gameObject = nullptr;  // the other collider's object
    Rigidbody* rigidbody = nullptr;    // the other collider's body; nullptr for a static collider
    Vec3 point{0.f};                   // a world point of the contact
    Vec3 normal{0.f};                  // unit, pointing from the other collider toward the receiver
    Vec3 relativeVelocity{0.f};        // receiver's velocity minus the other's, before the step
};

}  // namespace engine
