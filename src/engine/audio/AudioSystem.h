#pragma once
// The world's sound: every playing voice of every AudioSource, on one backend.
//
// The system keeps each voice's state itself, the same on every backend: the position advances
// with real (unscaled) time, so a time scale of 0 does not stop sounds; loops wrap; a clip that
// does not loop ends after its length; a delay counts down before the clip starts. It advances
// once per frame in the World's OnPreUpdate phase, by the real time since the voice last moved,
// so a sound started during a frame begins counting at the next one.
//
//   world.AddSubsystem<engine::AudioSystem>(world, engine::AudioSystem::Options{
//       headless ? engine::AudioSystem::Backend::Null : engine::AudioSystem::Backend::Device});
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/SdlAudioBackend.h"
#include "engine/core/World.h"

namespace engine {

class AudioSource;

class AudioSystem : public Subsystem {
public:
    enum class Backend { Null, Device };
    struct Options {
        Backend backend = Backend::Null;
        SdlAudioBackend::Config device;
    };
    using VoiceId = std::uint64_t;

    // With Backend::Device, falls back to the null backend (one warning) if no device opens.
    explicit AudioSystem(World& world);  // null backend
    AudioSystem(World& world, Options options);
    ~AudioSystem() override;

    // The world's audio system; one with the null backend is added if the world has none.
    static AudioSystem& Of(World& world);

    AudioBackend& backend() { return *backend_; }
    bool hasDevice() const { return backend_->hasDevice(); }

    // Mix levels, 0..1; a source marked as music uses musicVolume, every other effectVolume.
    float masterVolume = 1.f;
    float musicVolume = 1.f;
    float effectVolume = 1.f;

    // Voices of a source (used by AudioSource).
    VoiceId Start(AudioSource& owner, const AudioClip& clip, float delaySeconds, bool loop, float volumeScale,
                  bool main);
    void Stop(VoiceId voice);
    void StopAll(const AudioSource& owner);
    void PauseAll(const AudioSource& owner);
    void ResumeAll(const AudioSource& owner);
    bool IsPlaying(const AudioSource& owner) const;  // a voice not paused (delayed counts)
    bool IsPaused(const AudioSource& owner) const;   // has voices, all paused
    std::vector<VoiceId> VoicesOf(const AudioSource& owner) const;  // in start order
    bool IsLive(VoiceId voice) const;
    bool IsPaused(VoiceId voice) const;
    float PositionOf(VoiceId voice) const;           // seconds into the clip; 0 when gone
    float DelayOf(VoiceId voice) const;              // seconds before it starts; 0 when started or gone
    int BackendHandleOf(VoiceId voice) const;        // -1 while delayed or when inaudible
    std::size_t voiceCount() const { return voices_.size(); }

    void OnPreUpdate() override;
    void OnComponentDestroyed(Component& c) override;

private:
    struct Voice {
        VoiceId id = 0;
        AudioSource* owner = nullptr;
        const AudioClip* clip = nullptr;
        double position = 0.0;  // seconds into the clip
        double delay = 0.0;     // seconds left before it starts
        double clock = 0.0;     // world real time the state above is as of
        float pitch = 1.f;
        float volumeScale = 1.f;
        float appliedVolume = -1.f;
        int handle = -1;
        bool loop = false;
        bool paused = false;
        bool main = false;
    };
    Voice* FindVoice(VoiceId id);
    const Voice* FindVoice(VoiceId id) const;
    float VolumeFor(const Voice& v) const;
    void BeginSounding(Voice& v);
    void Advance(Voice& v, double now, bool& finished);

    World* world_;
    std::unique_ptr<AudioBackend> backend_;
    std::vector<Voice> voices_;
    VoiceId nextId_ = 1;
};

}  // namespace engine
