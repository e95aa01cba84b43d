/*
 * Serialises one or two channels of floating-point samples into a WAV image in memory, then stores
 * it. write calls encode, which checks the channels, emits the 44-byte header and appends the
 * quantised samples through the little-endian put helpers.
 */
#include "sfx/WavWriter.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>

#include "sfx/Audio.h"

namespace sfx {

namespace {
void put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
}

// Copies exactly four characters without a terminator, so tag must hold at least four.
void putTag(std::vector<std::uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(tag[i]));
}

// Full scale is symmetric: 1.0 gives 32767 and -1.0 gives -32767. Clamping comes first so the cast
// cannot overflow, and 0.5 (16383.5) rounds away from zero to 16384.
std::int16_t quantise(double s) {
    const double v = std::lround(std::clamp(s, -1.0, 1.0) * 32767.0);
    return static_cast<std::int16_t>(v);
}
}  // namespace

std::vector<std::uint8_t> WavWriter::encode(const Channels& channels) {
    // The empty test must come before front() below.
    if (channels.empty() || channels.size() > 2) throw std::runtime_error("wav: 1 or 2 channels");
    const std::size_t frames = channels.front().size();
    for (const Buffer& c : channels)
        if (c.size() != frames) throw std::runtime_error("wav: channels differ in length");

    const std::uint16_t numChannels = static_cast<std::uint16_t>(channels.size());
    const std::uint16_t blockAlign = static_cast<std::uint16_t>(numChannels * 2);
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(frames * blockAlign);

    std::vector<std::uint8_t> out;
    out.reserve(44 + dataBytes);
    putTag(out, "RIFF");
    // The RIFF size leaves out its own tag and size field, hence 36 rather than 44: 1000 stereo
    // frames make 4000 data bytes, a size of 4036 and a file of 4044.
    put32(out, 36 + dataBytes);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, numChannels);
    put32(out, kSampleRate);
    put32(out, kSampleRate * blockAlign);
    put16(out, blockAlign);
    put16(out, 16);
    putTag(out, "data");
    put32(out, dataBytes);
    // Frames form the outer loop, which interleaves left and right. The unsigned cast keeps the
    // two's complement bits, so -1 is stored as FF FF.
    for (std::size_t i = 0; i < frames; ++i)
        for (const Buffer& c : channels) put16(out, static_cast<std::uint16_t>(quantise(c[i])));
    return out;
}

void WavWriter::write(const std::string& path, const Channels& channels) {
    // Encoding before opening means rejected channels throw without truncating an existing file.
    const std::vector<std::uint8_t> bytes = encode(channels);
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) throw std::runtime_error("cannot open " + path);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!f) throw std::runtime_error("cannot write " + path);
}

}  // namespace sfx
