#pragma once
// Plays through SDL2_mixer: one mixer channel per playing voice, clips converted to the
// device format (and resampled for pitch) on first use and kept.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/AudioBackend.h"

struct Mix_Chunk;

namespace engine {

struct Mixer;

class SdlAudioBackend : public AudioBackend {
public:
    struct Config {
        int frequency = 44100;   // Hz
        int channels = 2;        // speakers
        int bufferFrames = 1024; // device buffer, in sample frames
    };
    // Opens the device; check isOpen(). Only one may be open at a time in a process.
    explicit SdlAudioBackend(const Config& config);
    ~SdlAudioBackend() override;
    SdlAudioBackend(const SdlAudioBackend&) = delete;
    SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

    bool isOpen() const { return open_; }
    const std::string& error() const { return error_; }
    int deviceFrequency() const { return frequency_; }
    int deviceChannels() const { return channels_; }
    // Bytes of the device-format copy of a clip at a pitch (converted now if needed); 0 on failure.
    std::size_t ConvertedBytes(const AudioClip& clip, float pitch);

    const char* name() const override { return "sdl"; }
    bool hasDevice() const override { return open_; }
    int Start(const AudioClip& clip, bool loop, float pitch, float volume) override;
    void Stop(int handle) override;
    void Pause(int handle) override;
    void Resume(int handle) override;
    void SetVolume(int handle, float volume) override;
    bool IsSounding(int handle) const override;

private:
    Mix_Chunk* ChunkFor(const AudioClip& clip, float pitch);
    int FreeChannel();

    const Mixer* mix_ = nullptr;  // SDL2_mixer, opened when the first backend starts
    bool open_ = false;
    bool subsystemUp_ = false;  // audio subsystem started, device or not
    std::string error_;
    int frequency_ = 0;
    int channels_ = 0;
    unsigned short format_ = 0;
    std::map<std::pair<std::uint64_t, int>, Mix_Chunk*> chunks_;  // (clip id, pitch in 1/100)
    std::vector<bool> busy_;                                      // per mixer channel
};

}  // namespace engine
