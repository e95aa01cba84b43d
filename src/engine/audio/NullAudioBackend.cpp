/*
 * Answers backend calls from a map of paused flags and volumes. A started voice counts as sounding
 * until paused or stopped, because clip length is not tracked here.
 */
#include "engine/audio/NullAudioBackend.h"

namespace engine {

int NullAudioBackend::Start(const AudioClip&, bool, float, float volume) {
    int h = next_++;
    if (next_ < 0) next_ = 0;
    voices_[h] = Voice{false, volume};
    return h;
}

void NullAudioBackend::Pause(int handle) {
    // Looked up with find, since indexing would create a voice for a stopped handle.
    if (auto it = voices_.find(handle); it != voices_.end()) it->second.paused = true;
}

void NullAudioBackend::Resume(int handle) {
    if (auto it = voices_.find(handle); it != voices_.end()) it->second.paused = false;
}

void NullAudioBackend::SetVolume(int handle, float volume) {
    if (auto it = voices_.find(handle); it != voices_.end()) it->second.volume = volume;
}

bool NullAudioBackend::IsSounding(int handle) const {
    auto it = voices_.find(handle);
    return it != voices_.end() && !it->second.paused;
}

float NullAudioBackend::VolumeOf(int handle) const {
    auto it = voices_.find(handle);
    return it == voices_.end() ? -1.f : it->second.volume;
}

}  // namespace engine
