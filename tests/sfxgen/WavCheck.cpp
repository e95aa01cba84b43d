/*
 * Parses a WAV image held in memory and measures its samples, accepting one layout: a 44-byte
 * header with a 16-byte PCM fmt chunk, then data up to the end of the file. Parsing stops at the
 * first mismatch and returns a result that holds only the reason. On success the interleaved
 * frames are split into one vector per channel, which the measurements read; after a failure those
 * vectors are empty.
 */
#include "WavCheck.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {
std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    // Bytes promote to int, so the top one is made unsigned before the shift; 128 or more would
    // not fit otherwise.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
std::uint16_t le16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
bool tag(const std::vector<std::uint8_t>& b, std::size_t at, const char* t) {
    return std::string(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at) + 4) == t;
}
WavCheck fail(const std::string& why) {
    WavCheck w;
    w.error = why;
    return w;
}
}  // namespace

std::vector<std::uint8_t> readBytes(const std::filesystem::path& path) {
    std::ifstream f(path, std::ios::binary);
    // Stream buffer iterators keep whitespace bytes. A file that cannot be opened yields an empty
    // vector, which parse rejects as too short.
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

WavCheck WavCheck::load(const std::filesystem::path& path) { return parse(readBytes(path)); }

WavCheck WavCheck::parse(const std::vector<std::uint8_t>& b) {
    if (b.size() < 44) return fail("shorter than a header");
    if (!tag(b, 0, "RIFF") || !tag(b, 8, "WAVE")) return fail("not RIFF/WAVE");
    // The RIFF size leaves out its own tag and size field: a 56-byte file stores 48.
    if (le32(b, 4) != b.size() - 8) return fail("RIFF size does not match the file size");
    if (!tag(b, 12, "fmt ") || le32(b, 16) != 16) return fail("no 16-byte fmt chunk");
    if (le16(b, 20) != 1) return fail("not PCM");
    WavCheck w;
    w.channels = le16(b, 22);
    w.sampleRate = static_cast<int>(le32(b, 24));
    const std::uint32_t byteRate = le32(b, 28);
    const std::uint16_t blockAlign = le16(b, 32);
    w.bitsPerSample = le16(b, 34);
    if (w.channels < 1 || w.channels > 2) return fail("channel count");
    if (blockAlign != w.channels * w.bitsPerSample / 8) return fail("block align");
    if (byteRate != static_cast<std::uint32_t>(w.sampleRate) * blockAlign) return fail("byte rate");
    if (!tag(b, 36, "data")) return fail("data chunk not after fmt");
    const std::uint32_t dataBytes = le32(b, 40);
    if (dataBytes != b.size() - 44) return fail("data size does not match the file size");
    // The bit depth is tested first, so the remainder is never taken with a block align of zero.
    if (w.bitsPerSample != 16 || dataBytes % blockAlign != 0) return fail("not whole 16-bit frames");
    const std::size_t frames = dataBytes / blockAlign;
    w.samples.assign(static_cast<std::size_t>(w.channels), std::vector<std::int16_t>(frames));
    // Frame 1, channel 1 of a stereo file is read at 44 + 4 + 2 = 50.
    for (std::size_t i = 0; i < frames; ++i)
        for (int c = 0; c < w.channels; ++c)
            w.samples[static_cast<std::size_t>(c)][i] =
                static_cast<std::int16_t>(le16(b, 44 + i * blockAlign + static_cast<std::size_t>(c) * 2));
    w.ok = true;
    return w;
}

double WavCheck::seconds() const {
    return samples.empty() || sampleRate == 0 ? 0.0 : static_cast<double>(samples[0].size()) / sampleRate;
}

int WavCheck::peak() const {
    int p = 0;
    // Widening to int lets -32768 count as 32768.
    for (const auto& ch : samples)
        for (std::int16_t s : ch) p = std::max(p, std::abs(static_cast<int>(s)));
    return p;
}

double WavCheck::rmsDb() const {
    double sum = 0.0;
    std::size_t n = 0;
    for (const auto& ch : samples) {
        for (std::int16_t s : ch) sum += (s / 32768.0) * (s / 32768.0);
        n += ch.size();
    }
    // The logarithm of zero is not finite, so silence and no samples share this floor.
    if (n == 0 || sum == 0.0) return -1000.0;
    return 10.0 * std::log10(sum / static_cast<double>(n));
}
