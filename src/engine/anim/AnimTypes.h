#pragma once
// Registers the animation module's component types with the type registry.
namespace engine {
void RegisterAnimTypes();
}
