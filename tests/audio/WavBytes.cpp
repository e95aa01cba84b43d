/*
 * Builds WAV bytes by appending little-endian fields to a body, then puts the RIFF header in front
 * once the body's size is known. The header fields come straight from the spec and are not
 * checked, so tests can ask for files that the loader must refuse.
 */
#include "WavBytes.h"

#include <fstream>

namespace {
// Low byte first: 0x1234 is stored as 0x34, 0x12. Bits above the lowest 16 are dropped.
void Put16(std::vector<std::uint8_t>& b, unsigned v) {
    b.push_back(std::uint8_t(v));
    b.push_back(std::uint8_t(v >> 8));
}
void Put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
void PutTag(std::vector<std::uint8_t>& b, const char* tag) {
    // Byte by byte: g++ 12 misreads a ranged insert into an empty vector as an overflow.
    for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(tag[i]));
}
}  // namespace

std::vector<std::uint8_t> MakeWav(const WavSpec& s) {
    std::vector<std::uint8_t> body;
    PutTag(body, "WAVE");
    PutTag(body, "fmt ");
    // The extensible form adds a 2-byte size field and 22 bytes of extension: 16 + 2 + 22 = 40.
    Put32(body, s.extensible ? 40 : 16);
    Put16(body, s.extensible ? 0xFFFE : unsigned(s.formatTag));
    Put16(body, unsigned(s.channels));
    Put32(body, std::uint32_t(s.rate));
    // Bytes per frame: 2 channels of 16 bits give 4.
    const unsigned block = unsigned(s.channels * s.bits / 8);
    Put32(body, std::uint32_t(s.rate) * block);
    Put16(body, block);
    Put16(body, unsigned(s.bits));
    if (s.extensible) {
        Put16(body, 22);
        Put16(body, unsigned(s.bits));
        Put32(body, 0);
        Put16(body, unsigned(s.formatTag));  // sub-format GUID starts with the format tag
        for (int i = 0; i < 14; ++i) body.push_back(0);
    }
    if (s.withListChunk) {
        PutTag(body, "LIST");
        Put32(body, 3);
        body.insert(body.end(), {'a', 'b', 'c', 0});  // 3 bytes and the pad byte
    }
    PutTag(body, "data");
    // Samples are written as 16 bits whatever s.bits says; that field changes only the header.
    Put32(body, std::uint32_t(s.samples.size() * 2));
    for (std::int16_t v : s.samples) Put16(body, std::uint16_t(v));
    std::vector<std::uint8_t> out;
    PutTag(out, "RIFF");
    Put32(out, std::uint32_t(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::vector<std::int16_t> Ramp(int frames, int channels) {
    std::vector<std::int16_t> v(std::size_t(frames * channels));
    // Counts from -500 to 499 and starts again, over samples and not frames, so channels of one
    // frame differ too.
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = std::int16_t(int(i % 1000) - 500);
    return v;
}

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}
