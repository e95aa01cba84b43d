#pragma once
// A sound loaded into memory: 16-bit PCM frames at the file's own rate and channel count.
// Backends convert it to the device format when they first play it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/TypeRegistry.h"

namespace engine {

class AudioClip {
public:
    // Interleaved samples, `channels` per frame.
    AudioClip(std::string name, int channels, int sampleRate, std::vector<std::int16_t> samples);

    // Reads a RIFF/WAVE file of 16-bit PCM, or an Ogg Vorbis file (told apart by their first
    // bytes). nullptr with `error` saying what is wrong.
    static std::unique_ptr<AudioClip> LoadWavFile(const std::string& path, std::string& error);
    // Ogg Vorbis (the web build's compressed sounds), decoded whole into 16-bit samples.
    static std::unique_ptr<AudioClip> ParseOgg(const std::vector<std::uint8_t>& bytes, std::string name,
                                               std::string& error);
    static std::unique_ptr<AudioClip> ParseWav(const std::vector<std::uint8_t>& bytes, std::string name,
                                               std::string& error);

    const std::string& name() const { return name_; }
    int channels() const { return channels_; }
    int frequency() const { return sampleRate_; }
    std::size_t frames() const { return frames_; }
    float length() const { return sampleRate_ > 0 ? float(double(frames()) / sampleRate_) : 0.f; }
    // Empty once dropped; the clip keeps its length.
    const std::vector<std::int16_t>& samples() const { return samples_; }
    // For a process that plays no sound (the solver): the samples go, the length stays.
    void DropSamples();
    // Unique for the life of the process; backends key their converted copies on it.
    std::uint64_t id() const { return id_; }

private:
    std::string name_;
    int channels_;
    int sampleRate_;
    std::vector<std::int16_t> samples_;
    std::size_t frames_;
    std::uint64_t id_;
};

// Clip fields are written by name and found through the loader's "clip" assets, then through
// the clip library (AudioClipLibrary).
template <> struct FieldCodec<AudioClip*> {
    static Json Save(const AudioClip* c) { return c ? Json(c->name()) : Json(nullptr); }
    static void Load(const Json& j, AudioClip*& v, LoadContext& ctx);
};

}  // namespace engine
