/*
 * Ensures the type registry holds AudioSource, so scenes can name it.
 */
#include "engine/audio/AudioTypes.h"

#include "engine/audio/AudioSource.h"

namespace engine {

void RegisterAudioTypes() { TypeRegistry::Get().Ensure<AudioSource>(); }

}  // namespace engine
