/*
 * Turns calls on a source into voices of the world's AudioSystem, which holds the playing state;
 * the source keeps just the id of its latest main voice. Starting a sound adds a system if the
 * world has none, while the other calls then do nothing or report silence.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

namespace engine {

void AudioSource::Reflect(TypeBuilder<AudioSource>& t) {
    t.Field("clip", &AudioSource::clip)
        .Field("volume", &AudioSource::volume)
        .Field("pitch", &AudioSource::pitch)
        .Field("loop", &AudioSource::loop)
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Field("mute", &AudioSource::mute)
        .Field("music", &AudioSource::music)
        .Method("Play", &AudioSource::Play)
        .Method("Pause", &AudioSource::Pause)
        .Method("UnPause", &AudioSource::UnPause)
        .Method("Stop", &AudioSource::Stop);
}

AudioSystem* AudioSource::System() const {
    return gameObject().scene().world().GetSubsystem<AudioSystem>();
}

void AudioSource::StartMain(float delaySeconds) {
    if (!isActiveAndEnabled() || !clip) return;
    AudioSystem& audio = AudioSystem::Of(gameObject().scene().world());
    if (audio.IsLive(main_)) {
        if (delaySeconds <= 0.f && audio.IsPaused(main_)) {
            // Resumes by owner, so one-shots paused together with the clip come back too.
            audio.ResumeAll(*this);
            return;
        }
        // Ends the main voice alone; one-shots of this source keep sounding.
        audio.Stop(main_);
    }
    main_ = audio.Start(*this, *clip, std::max(0.f, delaySeconds), loop, 1.f, true);
}

void AudioSource::Play() { StartMain(0.f); }
void AudioSource::PlayDelayed(float seconds) { StartMain(seconds); }

void AudioSource::PlayOneShot(AudioClip* oneShotClip, float volumeScale) {
    if (!isActiveAndEnabled() || !oneShotClip) return;
    // The id is dropped, so one-shots overlap freely and are reached just through the calls that
    // act on the whole source.
    AudioSystem::Of(gameObject().scene().world()).Start(*this, *oneShotClip, 0.f, false, volumeScale, false);
}

void AudioSource::Pause() {
    if (AudioSystem* a = System()) a->PauseAll(*this);
}

void AudioSource::UnPause() {
    if (AudioSystem* a = System()) a->ResumeAll(*this);
}

void AudioSource::Stop() {
    if (AudioSystem* a = System()) a->StopAll(*this);
    // No voice has id 0, so time and delayLeft read 0 from here on.
    main_ = 0;
}

bool AudioSource::isPlaying() const {
    const AudioSystem* a = System();
    return a && a->IsPlaying(*this);
}

bool AudioSource::isPaused() const {
    const AudioSystem* a = System();
    return a && a->IsPaused(*this);
}

float AudioSource::time() const {
    const AudioSystem* a = System();
    return a ? a->PositionOf(main_) : 0.f;
}

float AudioSource::delayLeft() const {
    const AudioSystem* a = System();
    return a ? a->DelayOf(main_) : 0.f;
}

void AudioSource::OnEnable() {
    if (playOnAwake && clip) Play();
}

// Voices hold a raw pointer to their source, so they must be gone before it is.
void AudioSource::OnDisable() { Stop(); }
void AudioSource::OnDestroy() { Stop(); }

}  // namespace engine
