#pragma once
// A sound: 16-bit PCM frames at the file's own rate and channel count. Backends convert it to
// the device format when they first play it; a clip from a file holds its samples only while
// they are needed (ReleaseSamples).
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
    // Decodes the file again if the samples were given up (see ReleaseSamples).
    const std::vector<std::int16_t>& samples() const;
    // A clip read from a file holds no samples between its load (which checks the whole file)
    // and the first use, nor after the backend has its own copy: it decodes the file again on
    // demand. A clip made from samples in code keeps them.
    void ReleaseSamples() const;
    bool holdsSamples() const { return !released_; }
    // For a process that plays no sound (the solver): the samples go for good, the length stays.
    void DropSamples();
    // Unique for the life of the process; backends key their converted copies on it.
    std::uint64_t id() const { return id_; }

private:
    // The file decoded whole (LoadWavFile then gives the samples up).
    static std::unique_ptr<AudioClip> LoadFile(const std::string& path, std::string& error);
    std::string name_;
    int channels_;
    int sampleRate_;
    mutable std::vector<std::int16_t> samples_;
    std::size_t frames_;
    std::string sourcePath_;  // the file the samples decode from; empty: made in code
    mutable bool released_ = false;
    std::uint64_t id_;
};

// Clip fields are written by name and found through the loader's "clip" assets, then through
// the clip library (AudioClipLibrary).
template <> struct FieldCodec<AudioClip*> {
    static Json Save(const AudioClip* c) { return c ? Json(c->name()) : Json(nullptr); }
    static void Load(const Json& j, AudioClip*& v, LoadContext& ctx);
};

}  // namespace engine
