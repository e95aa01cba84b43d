/*
 * Enters the video player component in the type registry.
 */
#include "engine/video/RegisterVideoTypes.h"

#include "engine/video/VideoPlayer.h"

namespace engine {
void RegisterVideoTypes() { TypeRegistry::Get().Ensure<VideoPlayer>(); }
}  // namespace engine
