/*
 * Keeps a list of voices and moves them along by the world's unscaled clock, while the backend
 * only makes them heard. Start adds a voice, Advance moves its delay and position, and
 * BeginSounding hands it to the backend once no delay is left. OnPreUpdate advances the list each
 * frame, drops voices that have ended and passes on volume changes. A voice holds plain pointers
 * to its source and clip, so both must stay alive as long as the voice does.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/platform/Log.h"

namespace engine {

namespace {
std::atomic<bool> g_warnedNoDevice{false};
}

AudioSystem::AudioSystem(World& world) : AudioSystem(world, Options{}) {}

AudioSystem::AudioSystem(World& world, Options options) : world_(&world) {
    if (options.backend == Backend::Device) {
        auto device = std::make_unique<SdlAudioBackend>(options.device);
        if (device->isOpen()) {
            // exchange returns the previous value, so only the first failure in the process logs,
            // even with several worlds.
            backend_ = std::move(device);
        } else if (!g_warnedNoDevice.exchange(true)) {
            log::Warning("no sound: " + device->error() + "; playing silently");
        }
    }
    if (!backend_) backend_ = std::make_unique<NullAudioBackend>();
}

// Runs while backend_ still exists, since members are destroyed after this body.
AudioSystem::~AudioSystem() {
    for (Voice& v : voices_)
        if (v.handle >= 0) backend_->Stop(v.handle);
}

AudioSystem& AudioSystem::Of(World& world) {
    if (AudioSystem* a = world.GetSubsystem<AudioSystem>()) return *a;
    // A world that should use a device needs its system added before the first call here, because
    // later calls return whichever system is already present.
    return world.AddSubsystem<AudioSystem>(world);
}

AudioSystem::Voice* AudioSystem::FindVoice(VoiceId id) {
    // nextId_ starts at 1, so 0 never names a voice. The pointer returned below goes into voices_
    // and is invalid once a voice is added or erased.
    if (id == 0) return nullptr;
    for (Voice& v : voices_)
        if (v.id == id) return &v;
    return nullptr;
}

const AudioSystem::Voice* AudioSystem::FindVoice(VoiceId id) const {
    return const_cast<AudioSystem*>(this)->FindVoice(id);
}

// Clamps each factor separately, so an oversized one cannot make up for a small one: source 0.5,
// scale 1, master 0.8 and bus 0.5 give 0.2. A muted source yields 0 but its voices keep advancing.
float AudioSystem::VolumeFor(const Voice& v) const {
    const AudioSource& s = *v.owner;
    if (s.mute) return 0.f;
    const float bus = s.music ? musicVolume : effectVolume;
    return std::clamp(s.volume, 0.f, 1.f) * std::clamp(v.volumeScale, 0.f, 1.f) * std::clamp(masterVolume, 0.f, 1.f) *
           std::clamp(bus, 0.f, 1.f);
}

void AudioSystem::BeginSounding(Voice& v) {
    v.appliedVolume = VolumeFor(v);
    // A negative handle means the backend plays nothing; the voice is still timed and ends as
    // usual.
    v.handle = backend_->Start(*v.clip, v.loop, v.pitch, v.appliedVolume);
}

AudioSystem::VoiceId AudioSystem::Start(AudioSource& owner, const AudioClip& clip, float delaySeconds, bool loop,
                                        float volumeScale, bool main) {
    Voice v;
    v.id = nextId_++;
    v.owner = &owner;
    v.clip = &clip;
    v.delay = std::max(0.f, delaySeconds);
    v.clock = world_->time.unscaledTime;
    // Pitch is fixed here for the voice's whole life, unlike volume, which is read again from the
    // source each frame. The lower limit keeps the position moving forward.
    v.pitch = std::clamp(owner.pitch, 0.05f, 8.f);
    v.volumeScale = volumeScale;
    v.loop = loop;
    v.main = main;
    // Must come before the push_back, which copies the voice together with its handle and applied
    // volume.
    if (v.delay <= 0.0) BeginSounding(v);
    voices_.push_back(v);
    return v.id;
}

void AudioSystem::Stop(VoiceId id) {
    for (std::size_t i = 0; i < voices_.size(); ++i) {
        if (voices_[i].id != id) continue;
        if (voices_[i].handle >= 0) backend_->Stop(voices_[i].handle);
        // Erasing in place, not swapping with the last voice, keeps the start order that VoicesOf
        // returns.
        voices_.erase(voices_.begin() + std::ptrdiff_t(i));
        return;
    }
}

void AudioSystem::StopAll(const AudioSource& owner) {
    std::erase_if(voices_, [&](const Voice& v) {
        if (v.owner != &owner) return false;
        if (v.handle >= 0) backend_->Stop(v.handle);
        return true;
    });
}

void AudioSystem::PauseAll(const AudioSource& owner) {
    const double now = world_->time.unscaledTime;
    std::erase_if(voices_, [&](Voice& v) {
        if (v.owner != &owner || v.paused) return false;
        bool finished = false;
        Advance(v, now, finished);  // bring the position up to the moment of the pause
        // A voice that ran out before the pause is removed, not left paused. The handle is read
        // after Advance because a delay ending there has just set it.
        if (finished) {
            if (v.handle >= 0) backend_->Stop(v.handle);
            return true;
        }
        v.paused = true;
        if (v.handle >= 0) backend_->Pause(v.handle);
        return false;
    });
}

void AudioSystem::ResumeAll(const AudioSource& owner) {
    const double now = world_->time.unscaledTime;
    for (Voice& v : voices_) {
        if (v.owner != &owner || !v.paused) continue;
        v.paused = false;
        // Without this, time spent paused since the last Advance would count as played.
        v.clock = now;
        if (v.handle >= 0) backend_->Resume(v.handle);
    }
}

bool AudioSystem::IsPlaying(const AudioSource& owner) const {
    for (const Voice& v : voices_)
        if (v.owner == &owner && !v.paused) return true;
    return false;
}

bool AudioSystem::IsPaused(const AudioSource& owner) const {
    bool any = false;
    for (const Voice& v : voices_) {
        if (v.owner != &owner) continue;
        if (!v.paused) return false;
        any = true;
    }
    // Still false when the source has no voices at all.
    return any;
}

std::vector<AudioSystem::VoiceId> AudioSystem::VoicesOf(const AudioSource& owner) const {
    std::vector<VoiceId> ids;
    for (const Voice& v : voices_)
        if (v.owner == &owner) ids.push_back(v.id);
    return ids;
}

bool AudioSystem::IsLive(VoiceId id) const { return FindVoice(id) != nullptr; }

bool AudioSystem::IsPaused(VoiceId id) const {
    const Voice* v = FindVoice(id);
    return v && v->paused;
}

float AudioSystem::PositionOf(VoiceId id) const {
    const Voice* v = FindVoice(id);
    return v ? float(v->position) : 0.f;
}

float AudioSystem::DelayOf(VoiceId id) const {
    const Voice* v = FindVoice(id);
    return v ? float(v->delay) : 0.f;
}

int AudioSystem::BackendHandleOf(VoiceId id) const {
    const Voice* v = FindVoice(id);
    return v ? v->handle : -1;
}

// Sets finished but never clears it, so callers pass false and then stop and erase the voice
// themselves. With a delay of 0.5 and a step of 0.75, the delay falls to -0.25, so 0.25 s is
// played; at pitch 2 the position becomes 0.5.
void AudioSystem::Advance(Voice& v, double now, bool& finished) {
    double elapsed = now - v.clock;
    // Updated even for a paused voice, so paused time is used up and not saved for later.
    v.clock = now;
    if (v.paused || elapsed <= 0.0) return;
    if (v.delay > 0.0) {
        v.delay -= elapsed;
        if (v.delay > 0.0) return;
        elapsed = -v.delay;  // the part of the step after the delay ran out
        v.delay = 0.0;
        BeginSounding(v);
    }
    v.position += elapsed * v.pitch;
    const double length = v.clip->length();
    if (v.position < length) return;
    // fmod handles steps longer than the clip: position 4.5 in a 2 s loop becomes 0.5. A
    // zero-length loop ends instead, as fmod by 0 gives NaN.
    if (v.loop && length > 0.0) {
        v.position = std::fmod(v.position, length);
    } else {
        finished = true;
    }
}

void AudioSystem::OnPreUpdate() {
    const double now = world_->time.unscaledTime;
    std::erase_if(voices_, [&](Voice& v) {
        bool finished = false;
        Advance(v, now, finished);
        if (finished) {
            if (v.handle >= 0) backend_->Stop(v.handle);
            return true;
        }
        if (v.handle >= 0) {
            const float vol = VolumeFor(v);
            // Calls the backend only on a change. A delayed voice has no handle yet and gets its
            // volume in BeginSounding.
            if (vol != v.appliedVolume) {
                v.appliedVolume = vol;
                backend_->SetVolume(v.handle, vol);
            }
        }
        return false;
    });
}

void AudioSystem::OnComponentDestroyed(Component& c) {
    // Voices must go with their source, because VolumeFor dereferences the owner pointer.
    if (auto* s = dynamic_cast<AudioSource*>(&c)) StopAll(*s);
}

}  // namespace engine
