#pragma once

namespace engine {

// Registers Rigidbody, ConstantForce and the colliders with the type registry so scene files can name them.
void RegisterPhysicsTypes();

}  // namespace engine
