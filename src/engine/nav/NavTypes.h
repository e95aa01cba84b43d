#pragma once

namespace engine {

// Registers NavMeshSurface and NavMeshAgent with the type registry so scene files can name them.
void RegisterNavTypes();

}  // namespace engine
