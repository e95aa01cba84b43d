/*
 * Keeps settings inside the world's RenderSystem, so asking for them adds that system when absent.
 */
#include "engine/render/RenderSettings.h"

#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"

namespace engine {

RenderSettings& RenderSettings::Of(World& world) { return RenderSystem::Of(world).settings(); }
RenderSettings& RenderSettings::Current() { return Of(World::Current()); }

}  // namespace engine
