#include "engine/audio/SdlAudioBackend.h"
#include "engine/platform/StartupTimings.h"

#include <SDL.h>
#include <SDL_mixer.h>

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/platform/Log.h"

namespace engine {

// SDL2_mixer and the codec libraries it pulls in (some forty) are opened only when a device
// backend starts: a process that plays no sound (headless runs, the solver, whose every forked
// try would copy their memory map) never loads them. The web build links the mixer statically.
struct Mixer {
#define STEPBACK_MIX_FUNCTIONS(X)                                                                       \
    X(Mix_AllocateChannels) X(Mix_CloseAudio) X(Mix_FreeChunk) X(Mix_HaltChannel) X(Mix_OpenAudio)   \
    X(Mix_Pause) X(Mix_Paused) X(Mix_PlayChannelTimed) X(Mix_Playing) X(Mix_QuerySpec)                \
    X(Mix_QuickLoad_RAW) X(Mix_Resume) X(Mix_Volume)
#define STEPBACK_MIX_POINTER(name) decltype(&::name) name = nullptr;
    STEPBACK_MIX_FUNCTIONS(STEPBACK_MIX_POINTER)
#undef STEPBACK_MIX_POINTER
    std::string error;
};

namespace {

Mixer LoadMixer() {
    Mixer m;
#ifdef __EMSCRIPTEN__
#define STEPBACK_MIX_DIRECT(name) m.name = &::name;
    STEPBACK_MIX_FUNCTIONS(STEPBACK_MIX_DIRECT)
#undef STEPBACK_MIX_DIRECT
#else
    // SDL2_mixer 2.x keeps this name; the library stays open for the life of the process.
    void* lib = dlopen("libSDL2_mixer-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        const char* why = dlerror();
        m.error = std::string("SDL2_mixer cannot be opened") + (why ? std::string(": ") + why : "");
        return m;
    }
#define STEPBACK_MIX_FIND(name)                                                \
    m.name = reinterpret_cast<decltype(&::name)>(dlsym(lib, #name));          \
    if (!m.name) {                                                             \
        m.error = "SDL2_mixer has no function " #name;                         \
        return m;                                                              \
    }
    STEPBACK_MIX_FUNCTIONS(STEPBACK_MIX_FIND)
#undef STEPBACK_MIX_FIND
#endif
    return m;
}

// The mixer's functions, opened on first use; null with `error` set when they cannot be.
const Mixer* GetMixer(std::string& error) {
    static const Mixer mixer = LoadMixer();
    if (!mixer.error.empty()) {
        error = mixer.error;
        return nullptr;
    }
    return &mixer;
}

// SDL_mixer's device is shared by the process, so one backend at a time may own it; the owner's
// destructor clears the flag.
bool g_deviceInUse = false;
bool g_subsystemKept = false;
constexpr int kInitialChannels = 32;
constexpr int kMaxChannels = 256;
// Rounds to hundredths so that nearly equal pitches share one converted copy: 1.234 gives 123, and
// the clamp keeps keys within 5 to 800.
int PitchKey(float pitch) { return int(std::lround(std::clamp(pitch, 0.05f, 8.f) * 100.f)); }
}  // namespace

SdlAudioBackend::SdlAudioBackend(const Config& config) {
    if (g_deviceInUse) {
        error_ = "the audio device is already open for another world";
        return;
    }
    timings::Scope timing(timings::kAudio);
    mix_ = GetMixer(error_);
    if (!mix_) return;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error_ = std::string("SDL audio did not start: ") + SDL_GetError();
        return;
    }
    subsystemUp_ = true;
    if (mix_->Mix_OpenAudio(config.frequency, AUDIO_S16SYS, config.channels, config.bufferFrames) != 0) {
        error_ = std::string("audio device did not open: ") + Mix_GetError();
        return;
    }
    int freq = 0, chans = 0;
    Uint16 fmt = 0;
    mix_->Mix_QuerySpec(&freq, &fmt, &chans);
    frequency_ = freq;
    channels_ = chans;
    format_ = fmt;
    busy_.assign(std::size_t(mix_->Mix_AllocateChannels(kInitialChannels)), false);
    // The mixer marks a paused channel with the tick count of the pause, and a mark of 0 reads
    // as "not paused": a pause within SDL's first millisecond would not hold. Let the clock pass 0.
    while (SDL_GetTicks64() == 0) SDL_Delay(1);
    open_ = true;
    g_deviceInUse = true;
}

SdlAudioBackend::~SdlAudioBackend() {
    if (!open_) {
        // After a failed open the subsystem stays started, once per process: stopping it joins
        // SDL's ALSA hot-plug thread, which sleeps in 100 ms steps, and that wait would land on
        // the first frame of every start on a machine without a sound card.
        if (subsystemUp_ && !g_subsystemKept) g_subsystemKept = true;
        else if (subsystemUp_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    mix_->Mix_HaltChannel(-1);
    for (auto& [key, chunk] : chunks_) mix_->Mix_FreeChunk(chunk);
    chunks_.clear();
    mix_->Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_deviceInUse = false;
}

Mix_Chunk* SdlAudioBackend::ChunkFor(const AudioClip& clip, float pitch) {
    const auto key = std::make_pair(clip.id(), PitchKey(pitch));
    if (auto it = chunks_.find(key); it != chunks_.end()) return it->second;
    if (clip.samples().empty()) return nullptr;
    // Playing faster is the same as claiming a higher source rate and resampling to the device.
    const int sourceRate = std::max(1, int(std::lround(clip.frequency() * (key.second / 100.0))));
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, Uint8(clip.channels()), sourceRate, format_, Uint8(channels_),
                          frequency_) < 0) {
        log::Error("clip \"" + clip.name() + "\" cannot be converted for the device: " + SDL_GetError());
        chunks_[key] = nullptr;
        return nullptr;
    }
    const int bytes = int(clip.samples().size() * sizeof(std::int16_t));
    cvt.len = bytes;
    cvt.buf = static_cast<Uint8*>(SDL_malloc(std::size_t(bytes) * std::size_t(std::max(1, cvt.len_mult))));
    if (!cvt.buf) return nullptr;
    std::memcpy(cvt.buf, clip.samples().data(), std::size_t(bytes));
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
        log::Error("clip \"" + clip.name() + "\" conversion failed: " + SDL_GetError());
        SDL_free(cvt.buf);
        chunks_[key] = nullptr;
        return nullptr;
    }
    const Uint32 outBytes = Uint32(cvt.needed ? cvt.len_cvt : bytes);
    Mix_Chunk* chunk = mix_->Mix_QuickLoad_RAW(cvt.buf, outBytes);
    if (chunk) timings::CountBytes("sound clips in device format", outBytes);
    if (!chunk) {
        SDL_free(cvt.buf);
        return nullptr;
    }
    chunk->allocated = 1;  // Mix_FreeChunk then frees the converted samples too
    chunks_[key] = chunk;
    clip.ReleaseSamples();  // the chunk is the copy that plays; another pitch decodes the file again
    return chunk;
}

std::size_t SdlAudioBackend::ConvertedBytes(const AudioClip& clip, float pitch) {
    if (!open_) return 0;
    Mix_Chunk* c = ChunkFor(clip, pitch);
    return c ? c->alen : 0;
}

int SdlAudioBackend::FreeChannel() {
    for (std::size_t i = 0; i < busy_.size(); ++i)
        if (!busy_[i]) return int(i);
    if (int(busy_.size()) >= kMaxChannels) return -1;
    const int grown = mix_->Mix_AllocateChannels(std::min(kMaxChannels, int(busy_.size()) * 2));
    const int first = int(busy_.size());
    busy_.resize(std::size_t(grown), false);
    return grown > first ? first : -1;
}

int SdlAudioBackend::Start(const AudioClip& clip, bool loop, float pitch, float volume) {
    if (!open_) return -1;
    Mix_Chunk* chunk = ChunkFor(clip, pitch);
    if (!chunk) return -1;
    const int ch = FreeChannel();
    if (ch < 0) {
        log::Warning("no free mixer channel for \"" + clip.name() + "\"");
        return -1;
    }
    mix_->Mix_Volume(ch, int(std::lround(std::clamp(volume, 0.f, 1.f) * MIX_MAX_VOLUME)));
    if (mix_->Mix_PlayChannelTimed(ch, chunk, loop ? -1 : 0, -1) < 0) {
        log::Warning("\"" + clip.name() + "\" did not play: " + Mix_GetError());
        return -1;
    }
    busy_[std::size_t(ch)] = true;
    return ch;
}

void SdlAudioBackend::Stop(int handle) {
    if (!open_ || handle < 0 || handle >= int(busy_.size())) return;
    mix_->Mix_HaltChannel(handle);
    busy_[std::size_t(handle)] = false;
}

void SdlAudioBackend::Pause(int handle) {
    if (open_ && handle >= 0 && handle < int(busy_.size()) && busy_[std::size_t(handle)]) mix_->Mix_Pause(handle);
}

void SdlAudioBackend::Resume(int handle) {
    if (open_ && handle >= 0 && handle < int(busy_.size()) && busy_[std::size_t(handle)]) mix_->Mix_Resume(handle);
}

void SdlAudioBackend::SetVolume(int handle, float volume) {
    if (open_ && handle >= 0 && handle < int(busy_.size()))
        mix_->Mix_Volume(handle, int(std::lround(std::clamp(volume, 0.f, 1.f) * MIX_MAX_VOLUME)));
}

bool SdlAudioBackend::IsSounding(int handle) const {
    if (!open_ || handle < 0 || handle >= int(busy_.size()) || !busy_[std::size_t(handle)]) return false;
    // Mix_Playing stays 1 while a channel is paused.
    return mix_->Mix_Playing(handle) != 0 && mix_->Mix_Paused(handle) == 0;
}

}  // namespace engine
