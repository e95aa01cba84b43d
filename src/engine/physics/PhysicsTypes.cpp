/*
 * Makes the physics components known to the type registry with one `Ensure` call per type;
 * `Collider` goes in ahead of the box, sphere and capsule colliders.
 */
#include "engine/physics/PhysicsTypes.h"

#include "engine/core/TypeRegistry.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/ConstantForce.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace engine {

void RegisterPhysicsTypes() {
    TypeRegistry& r = TypeRegistry::Get();
    r.Ensure<Rigidbody>();
    r.Ensure<Collider>();
    r.Ensure<BoxCollider>();
    r.Ensure<SphereCollider>();
    r.Ensure<CapsuleCollider>();
    r.Ensure<ConstantForce>();
    r.Ensure<PhysicsSettings>();
}

}  // namespace engine
