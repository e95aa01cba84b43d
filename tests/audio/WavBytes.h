#pragma once
// Builds small WAV files in memory for the loader tests.
#include <cstdint>
#include <string>
#include <vector>

struct WavSpec {
    int channels = 1;
    int rate = 8000;
    int bits = 16;
    int formatTag = 1;
    bool extensible = false;
    std::vector<std::int16_t> samples;  // interleaved
    bool withListChunk = false;         // an odd-sized chunk before "data", padded as RIFF asks
};

std::vector<std::uint8_t> MakeWav(const WavSpec& wav);
// `frames` frames of interleaved samples that differ from their neighbours (a sawtooth).
std::vector<std::int16_t> Ramp(int frames, int channels = 1);
void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes);
