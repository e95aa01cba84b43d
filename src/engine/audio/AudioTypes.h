#pragma once
// Registers the audio module's component types with the type registry (scene files name them).
namespace engine {
void RegisterAudioTypes();
}
