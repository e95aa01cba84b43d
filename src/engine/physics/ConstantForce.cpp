/*
 * Adds a steady force and torque to the Rigidbody on the same object at each fixed update; without
 * a body, or with a kinematic one, it does nothing.
 */
#include "engine/physics/ConstantForce.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

void ConstantForce::Reflect(TypeBuilder<ConstantForce>& t) {
    t.Field("force", &ConstantForce::force)
        .Field("relativeForce", &ConstantForce::relativeForce)
        .Field("torque", &ConstantForce::torque)
        .Field("relativeTorque", &ConstantForce::relativeTorque);
}

void ConstantForce::FixedUpdate() {
    Rigidbody* rb = GetComponent<Rigidbody>();
    if (!rb || rb->isKinematic) return;
    Quat r = transform().rotation();
    // The relative part is turned by the current rotation, so its push follows the object as it
    // turns.
    Vec3 f = force + r * relativeForce;
    Vec3 t = torque + r * relativeTorque;
    if (glm::dot(f, f) > 0.f) rb->AddForce(f);
    if (glm::dot(t, t) > 0.f) rb->AddTorque(t);
}

}  // namespace engine
