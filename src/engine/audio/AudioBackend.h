#pragma once
// What plays the sounds. The audio system keeps each voice's state (position, delay, loops)
// itself; a backend only makes the voices heard. Handles are the backend's own, -1 for none.
#include "engine/audio/AudioClip.h"

namespace engine {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual const char* name() const = 0;
    virtual bool hasDevice() const = 0;
    // Starts the clip from its beginning at `pitch` (1 = its own speed) and `volume` (0..1).
    virtual int Start(const AudioClip& clip, bool loop, float pitch, float volume) = 0;
    virtual void Stop(int handle) = 0;
    virtual void Pause(int handle) = 0;
    virtual void Resume(int handle) = 0;
    virtual void SetVolume(int handle, float volume) = 0;
    // Started, not stopped and not paused.
    virtual bool IsSounding(int handle) const = 0;
};

}  // namespace engine
