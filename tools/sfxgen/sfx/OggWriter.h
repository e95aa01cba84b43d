#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sfx/Buffer.h"

namespace sfx {

// Ogg Vorbis at the generator's sample rate (libvorbisenc, variable bit rate): the compressed
// form of the clips for builds that download them.
class OggWriter {
public:
    // `quality` is Vorbis's -0.1 (smallest) .. 1.0 (best). Samples are clamped to [-1, 1].
    // The serial number is fixed, so the same clip encodes to the same bytes on every run.
    static std::vector<std::uint8_t> encode(const Channels& channels, float quality = 0.3f);
    // Throws std::runtime_error when the file cannot be written or the channels differ in length.
    static void write(const std::string& path, const Channels& channels, float quality = 0.3f);
};

}  // namespace sfx
