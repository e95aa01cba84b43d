/*
 * Animator is the one type registered here, through the registry's Ensure.
 */
#include "engine/anim/AnimTypes.h"

#include "engine/anim/Animator.h"

namespace engine {

void RegisterAnimTypes() { TypeRegistry::Get().Ensure<Animator>(); }

}  // namespace engine
