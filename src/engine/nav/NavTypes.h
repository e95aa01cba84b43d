#pragma once

namespace engine {

// Registers NavMeshSurface, NavMeshAgent and NavMeshPatrol with the type registry so scene files can name them.
void RegisterNavTypes();

}  // namespace engine
