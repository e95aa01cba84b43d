/*
 * Encodes pixels into memory first and only then opens the file, so a failed encoding leaves an
 * existing file untouched.
 */
#include "art/PngFile.h"

#include <fstream>
#include <stdexcept>

#include <stb_image_write.h>

namespace art {

namespace {
// The encoder may deliver its output in several pieces, so each is added at the end of the vector
// passed as context.
void append(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}
}  // namespace

std::vector<std::uint8_t> PngFile::encode(const std::vector<std::uint8_t>& rgba, int width, int height) {
    // The encoder receives a bare pointer and would read past a short buffer. A 3 by 2 picture
    // needs 24 bytes.
    if (rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
        throw std::runtime_error("PNG pixel buffer does not match its size");
    std::vector<std::uint8_t> out;
    // The strongest of stb's zlib levels; the pictures are small and this keeps the tree lean.
    stbi_write_png_compression_level = 9;
    if (!stbi_write_png_to_func(append, &out, width, height, 4, rgba.data(), width * 4))
        throw std::runtime_error("PNG encoding failed");
    return out;
}

void PngFile::write(const std::string& path, const std::vector<std::uint8_t>& rgba, int width, int height) {
    const std::vector<std::uint8_t> bytes = encode(rgba, width, height);
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open also leaves the stream in error, so this one test covers both.
    if (!f) throw std::runtime_error("cannot write " + path);
}

}  // namespace art
