#pragma once
// No device: voices are only bookkept, so headless runs and tests see the same state.
#include <map>

#include "engine/audio/AudioBackend.h"

namespace engine {

class NullAudioBackend : public AudioBackend {
public:
    const char* name() const override { return "null"; }
    bool hasDevice() const override { return false; }
    int Start(const AudioClip& clip, bool loop, float pitch, float volume) override;
    void Stop(int handle) override { voices_.erase(handle); }
    void Pause(int handle) override;
    void Resume(int handle) override;
    void SetVolume(int handle, float volume) override;
    bool IsSounding(int handle) const override;
    float VolumeOf(int handle) const;  // -1 when the handle is not live

private:
    struct Voice { bool paused = false; float volume = 1.f; };
    std::map<int, Voice> voices_;
    int next_ = 0;
};

}  // namespace engine
