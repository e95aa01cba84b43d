/*
 * Swaps the world's gravity for the component's own value while it is enabled and puts the
 * replaced one back on disable, guarded by `applied_`.
 */
#include "engine/physics/PhysicsSettings.h"

#include "engine/physics/Physics.h"

namespace engine {

void PhysicsSettings::Reflect(TypeBuilder<PhysicsSettings>& t) { t.Field("gravity", &PhysicsSettings::gravity); }

void PhysicsSettings::OnEnable() {
    replaced_ = Physics::gravity();
    applied_ = true;
    Physics::SetGravity(gravity);
}

void PhysicsSettings::OnDisable() {
    if (!applied_) return;
    applied_ = false;
    Physics::SetGravity(replaced_);
}

}  // namespace engine
