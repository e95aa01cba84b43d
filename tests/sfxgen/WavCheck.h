#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Reads a WAV file the way a strict loader would, independent of the writer under test.
struct WavCheck {
    bool ok = false;
    std::string error;  // first inconsistency found
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
    std::vector<std::vector<std::int16_t>> samples;  // per channel

    double seconds() const;
    int peak() const;       // largest |sample| over all channels
    double rmsDb() const;   // over all channels, dBFS

    static WavCheck parse(const std::vector<std::uint8_t>& bytes);
    static WavCheck load(const std::filesystem::path& path);
};

std::vector<std::uint8_t> readBytes(const std::filesystem::path& path);
