/*
 * Hands out the thread's override set through a borrowed pointer, so a set must stay alive until
 * another replaces it.
 */
#include "engine/platform/Overrides.h"

namespace engine::platform {

namespace {
thread_local Overrides t_own;
thread_local Overrides* t_inUse = nullptr;
}  // namespace

Overrides& CurrentOverrides() { return t_inUse ? *t_inUse : t_own; }
void UseOverrides(Overrides* set) { t_inUse = set; }

}  // namespace engine::platform
