/*
 * Registers the navigation components with the shared type registry in one call: surface, then
 * agent, then patrol.
 */
#include "engine/nav/NavTypes.h"

#include "engine/core/TypeRegistry.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshPatrol.h"
#include "engine/nav/NavMeshSurface.h"

namespace engine {

void RegisterNavTypes() {
    TypeRegistry::Get().Ensure<NavMeshSurface>();
    TypeRegistry::Get().Ensure<NavMeshAgent>();
    TypeRegistry::Get().Ensure<NavMeshPatrol>();
}

}  // namespace engine
