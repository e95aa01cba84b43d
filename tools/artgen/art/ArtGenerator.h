#pragma once
// Draws every picture of the game and writes them, with manifest.json, into a folder.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "art/Canvas.h"
#include "art/Picture.h"

namespace art {

class ArtGenerator {
public:
    static constexpr const char* kManifestName = "manifest.json";

    struct Written {
        std::string file;
        std::uintmax_t bytes = 0;
    };

    // Every picture, in manifest order. Names are unique.
    static const std::vector<Picture>& catalogue();
    static const Picture* find(const std::string& name);
    static Canvas render(const Picture& picture);
    // Writes every picture and manifest.json into `dir` (created if missing). Throws on I/O errors.
    static std::vector<Written> generateAll(const std::filesystem::path& dir);
    // The manifest text: the same bytes for the same catalogue.
    static std::string manifestJson();
};

}  // namespace art
