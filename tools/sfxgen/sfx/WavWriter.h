#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sfx/Buffer.h"

namespace sfx {

// 16-bit PCM RIFF/WAVE at the generator's sample rate; channels are interleaved.
class WavWriter {
public:
    // Samples are rounded to the nearest step and clamped to [-1, 1] of full scale.
    static std::vector<std::uint8_t> encode(const Channels& channels);
    // Throws std::runtime_error when the file cannot be written or the channels differ in length.
    static void write(const std::string& path, const Channels& channels);
};

}  // namespace sfx
