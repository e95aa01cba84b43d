#pragma once
// A sound emitter on a scene object (2D: no position, no listener).
//
// A disabled source, or one on an inactive object, plays nothing: Play on it does nothing, and
// disabling, deactivating or destroying a playing source stops it. Enabling a source with
// playOnAwake and a clip plays it. Play on a paused source resumes it where it paused (the music
// switch relies on that); on a playing one it starts the clip again. isPlaying is false while
// paused and true during a PlayDelayed wait and while a one-shot sounds.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Component.h"

namespace engine {

class AudioSource : public Component {
public:
    static constexpr const char* kTypeName = "AudioSource";
    static void Reflect(TypeBuilder<AudioSource>& t);

    AudioClip* clip = nullptr;
    float volume = 1.f;       // 0..1
    float pitch = 1.f;        // playback speed; taken when a clip starts
    bool loop = false;
    bool playOnAwake = true;
    bool mute = false;        // keeps playing, silently
    bool music = false;       // mixed with AudioSystem::musicVolume instead of effectVolume

    void Play();
    void PlayDelayed(float seconds);  // real seconds
    void PlayOneShot(AudioClip* oneShotClip, float volumeScale = 1.f);
    void Pause();
    void UnPause();
    void Stop();

    bool isPlaying() const;
    bool isPaused() const;
    float time() const;  // seconds into the clip of the last Play; 0 when stopped or finished
    float delayLeft() const;  // real seconds before a PlayDelayed clip starts; 0 once it has
    AudioSystem::VoiceId voice() const { return main_; }  // the clip's voice (0: never played)

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    AudioSystem* System() const;  // nullptr when the world has none (nothing can be playing)
    void StartMain(float delaySeconds);

    AudioSystem::VoiceId main_ = 0;
};

}  // namespace engine
