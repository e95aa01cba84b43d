#pragma once
// PNG encoding of 8-bit RGBA pictures (top row first) through stb_image_write.
#include <cstdint>
#include <string>
#include <vector>

namespace art {

class PngFile {
public:
    static std::vector<std::uint8_t> encode(const std::vector<std::uint8_t>& rgba, int width, int height);
    // Throws std::runtime_error when the file cannot be written.
    static void write(const std::string& path, const std::vector<std::uint8_t>& rgba, int width, int height);
};

}  // namespace art
