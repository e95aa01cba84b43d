/*
 * Decodes WAV and Ogg Vorbis files into 16-bit samples and controls how long a clip holds them.
 * LoadWavFile reads the whole file through LoadFile, which picks ParseOgg or ParseWav by the first
 * bytes, then gives the samples up and keeps the path. samples() decodes that path again when
 * asked and ReleaseSamples frees the result, while the frame count stays fixed from construction.
 * Parsing problems come back as null with a reason, and the field codec turns a failed lookup into
 * a LoadError.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/audio/AudioClipLibrary.h"
#include "engine/platform/Log.h"
#include "engine/platform/StartupTimings.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include <cstdlib>

namespace engine {

namespace {

// Atomic because clips may be constructed on several threads at once, and no two may share an id.
std::atomic<std::uint64_t> g_nextClipId{1};

// Builds the value from single bytes, lowest first, so host byte order and alignment do not
// matter: 10 00 00 00 in hex gives 16.
std::uint32_t ReadU32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
std::uint16_t ReadU16(const std::uint8_t* p) { return std::uint16_t(p[0] | p[1] << 8); }

// Used for error text, so bytes outside printable ASCII become '?'.
std::string FourCC(const std::uint8_t* p) {
    std::string s(reinterpret_cast<const char*>(p), 4);
    for (char& c : s)
        if (c < 32 || c > 126) c = '?';
    return s;
}

// The channel counts and rates a clip may have, whatever file it came from.
bool PlayableFormat(int channels, int rate, std::string& error) {
    if (channels < 1 || channels > 8) {
        error = "unsupported channel count " + std::to_string(channels);
        return false;
    }
    if (rate < 1000 || rate > 384000) {
        error = "implausible sample rate " + std::to_string(rate) + " Hz";
        return false;
    }
    return true;
}

}  // namespace

// The frame count reads the samples_ member, not the moved-from argument, which works because
// samples_ is declared before frames_. Six samples in two channels give 3 frames; a channel count
// of 0 gives 0 instead of dividing by it.
AudioClip::AudioClip(std::string name, int channels, int sampleRate, std::vector<std::int16_t> samples)
    : name_(std::move(name)), channels_(channels), sampleRate_(sampleRate), samples_(std::move(samples)),
      frames_(channels > 0 ? samples_.size() / std::size_t(channels) : 0), id_(g_nextClipId++) {}

void AudioClip::ReleaseSamples() const {
    if (sourcePath_.empty() || released_) return;
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
    std::vector<std::int16_t>().swap(samples_);
    released_ = true;
}

const std::vector<std::int16_t>& AudioClip::samples() const {
    if (!released_) return samples_;
    // Reset before decoding, so a failed attempt is not repeated on each call: the empty samples
    // are returned until ReleaseSamples marks the clip as released again.
    released_ = false;
    std::string error;
    std::unique_ptr<AudioClip> again = LoadFile(sourcePath_, error);
    // The new decode has to match the shape recorded at the first load, since frames() and
    // length() are not updated here.
    if (again && again->channels_ == channels_ && again->sampleRate_ == sampleRate_ && again->frames_ == frames_) {
        samples_ = std::move(again->samples_);
        timings::CountBytes("sound clips decoded for play", (long long)(samples_.size() * sizeof(std::int16_t)));
        return samples_;
    }
    // Gone or changed since it was loaded: the clip plays as silence rather than as another sound.
    if (error.empty()) error = "\"" + sourcePath_ + "\" has changed since it was loaded";
    log::Warning("clip \"" + name_ + "\" cannot be decoded: " + error);
    samples_.clear();
    return samples_;
}

void AudioClip::DropSamples() {
    std::vector<std::int16_t>().swap(samples_);
    // Without a path ReleaseSamples does nothing, and with released_ false samples() returns the
    // empty vector, so the file is not decoded again.
    sourcePath_.clear();
    released_ = false;
}

std::unique_ptr<AudioClip> AudioClip::LoadWavFile(const std::string& path, std::string& error) {
    std::unique_ptr<AudioClip> clip = LoadFile(path, error);
    if (clip) {
        // The path has to be set before ReleaseSamples, which leaves a clip without one untouched.
        clip->sourcePath_ = path;
        clip->ReleaseSamples();
    }
    return clip;
}

std::unique_ptr<AudioClip> AudioClip::LoadFile(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open \"" + path + "\"";
        return nullptr;
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string name = path;
    // The clip is named after the bare file: "sounds/effect_Fail.wav" becomes "effect_Fail". Only
    // the last extension goes, and a leading dot is not taken for one.
    if (auto slash = name.find_last_of('/'); slash != std::string::npos) name.erase(0, slash + 1);
    if (auto dot = name.find_last_of('.'); dot != std::string::npos && dot > 0) name.erase(dot);
    std::string why;
    // The content decides, not the extension, so an Ogg file named ".wav" still decodes.
    const bool ogg = bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0;
    auto clip = ogg ? ParseOgg(bytes, std::move(name), why) : ParseWav(bytes, std::move(name), why);
    if (!clip) error = "\"" + path + "\": " + why;
    return clip;
}

std::unique_ptr<AudioClip> AudioClip::ParseOgg(const std::vector<std::uint8_t>& bytes, std::string name,
                                               std::string& error) {
    // The decoder takes the length as an int.
    if (bytes.size() > std::size_t(INT32_MAX)) {
        error = "the Ogg file is too large";
        return nullptr;
    }
    int channels = 0, rate = 0;
    short* decoded = nullptr;
    const int frames = stb_vorbis_decode_memory(bytes.data(), int(bytes.size()), &channels, &rate, &decoded);
    if (frames < 0 || !decoded) {
        std::free(decoded);
        error = "not a readable Ogg Vorbis stream";
        return nullptr;
    }
    // The decoder counts frames per channel, so 100 stereo frames are 200 values. The max keeps a
    // negative channel count from turning into a huge size.
    std::vector<std::int16_t> samples(decoded, decoded + std::size_t(frames) * std::size_t(std::max(channels, 0)));
    // Freed before the format check, whose early return would otherwise leak the buffer.
    std::free(decoded);
    if (!PlayableFormat(channels, rate, error)) return nullptr;
    return std::make_unique<AudioClip>(std::move(name), channels, rate, std::move(samples));
}

std::unique_ptr<AudioClip> AudioClip::ParseWav(const std::vector<std::uint8_t>& bytes, std::string name,
                                               std::string& error) {
    const std::size_t size = bytes.size();
    const std::uint8_t* d = bytes.data();
    if (size < 12 || std::memcmp(d, "RIFF", 4) != 0 || std::memcmp(d + 8, "WAVE", 4) != 0) {
        error = "not a WAV file (expected a RIFF/WAVE header)";
        return nullptr;
    }
    bool haveFormat = false;
    int channels = 0, rate = 0, bits = 0, blockAlign = 0;
    std::size_t pos = 12;
    while (pos + 8 <= size) {
        const std::uint8_t* chunk = d + pos;
        const std::size_t chunkSize = ReadU32(chunk + 4);
        const std::size_t body = pos + 8;
        // Cannot wrap below zero, since the loop condition guarantees that the 8 header bytes fit.
        const std::size_t remaining = size - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // One test covers the size the chunk declares, the other the bytes really present; the
            // reads below reach up to body + 15.
            if (chunkSize < 16 || remaining < 16) {
                error = "truncated \"fmt \" chunk";
                return nullptr;
            }
            unsigned tag = ReadU16(d + body);
            channels = ReadU16(d + body + 2);
            // A rate too large for int turns negative here and is then refused by PlayableFormat.
            rate = int(ReadU32(d + body + 4));
            blockAlign = ReadU16(d + body + 12);
            bits = ReadU16(d + body + 14);
            // WAVE_FORMAT_EXTENSIBLE carries the real format tag in its sub-format GUID.
            if (tag == 0xFFFE && chunkSize >= 40 && remaining >= 40) tag = ReadU16(d + body + 24);
            if (tag != 1) {
                error = "unsupported encoding (format tag " + std::to_string(tag) + "); expected PCM";
                return nullptr;
            }
            if (bits != 16) {
                error = "unsupported sample size of " + std::to_string(bits) + " bits; expected 16-bit PCM";
                return nullptr;
            }
            if (!PlayableFormat(channels, rate, error)) return nullptr;
            // With 1 to 8 channels accepted above, this pins the block size to 2 to 16, so the
            // remainder taken for the data chunk never divides by zero.
            if (blockAlign != channels * 2) {
                error = "block size " + std::to_string(blockAlign) + " does not match " +
                        std::to_string(channels) + " channels of 16 bits";
                return nullptr;
            }
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) {
                error = "\"data\" chunk before the \"fmt \" chunk";
                return nullptr;
            }
            if (chunkSize > remaining) {
                error = "truncated: the data chunk claims " + std::to_string(chunkSize) + " bytes but only " +
                        std::to_string(remaining) + " follow";
                return nullptr;
            }
            if (chunkSize % std::size_t(blockAlign) != 0) {
                error = "the data chunk holds a partial frame (" + std::to_string(chunkSize) + " bytes, frames of " +
                        std::to_string(blockAlign) + ")";
                return nullptr;
            }
            // Two bytes make one sample: a 400-byte stereo chunk gives 200 values, or 100 frames.
            // The first data chunk ends the parse, and whatever follows it is ignored.
            std::vector<std::int16_t> samples(chunkSize / 2);
            for (std::size_t i = 0; i < samples.size(); ++i)
                samples[i] = std::int16_t(ReadU16(d + body + 2 * i));
            return std::make_unique<AudioClip>(std::move(name), channels, rate, std::move(samples));
        }
        // Without this check the loop would just end and report a missing chunk instead of the
        // truncation.
        if (chunkSize > remaining) {
            error = "truncated: chunk \"" + FourCC(chunk) + "\" runs past the end of the file";
            return nullptr;
        }
        // A 5-byte chunk advances by 6. A 16-byte format chunk at offset 12 has its body at 20 and
        // the next header at 36.
        pos = body + chunkSize + (chunkSize & 1);  // chunks are padded to even sizes
    }
    error = haveFormat ? "no \"data\" chunk" : "no \"fmt \" chunk";
    return nullptr;
}

void FieldCodec<AudioClip*>::Load(const Json& j, AudioClip*& v, LoadContext& ctx) {
    v = nullptr;
    if (j.is_null()) return;
    if (!j.is_string()) throw LoadError("expected an audio clip name or null");
    const std::string name = j.get<std::string>();
    // A name the load context knows wins over the library, which is asked only when the context
    // has none.
    if (void* asset = ctx.FindAsset("clip", name)) {
        v = static_cast<AudioClip*>(asset);
        return;
    }
    std::string error;
    v = AudioClipLibrary::Get().Load(name, error);
    if (!v) throw LoadError(error);
}

}  // namespace engine
