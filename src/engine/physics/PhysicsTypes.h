#pragma once

namespace engine {

// Registers Rigidbody and the colliders with the type registry so scene files can name them.
void RegisterPhysicsTypes();

}  // namespace engine
