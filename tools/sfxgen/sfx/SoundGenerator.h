#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "sfx/Buffer.h"
#include "sfx/ClipCatalogue.h"

namespace sfx {

// Turns the catalogue into finished clips and writes them with their manifest.
class SoundGenerator {
public:
    static constexpr double kPeakDb = -3.0;
    static constexpr const char* kManifestName = "manifest.json";

    // WAV for the desktop; Ogg Vorbis for builds that download their sounds (the web page).
    enum class Format { Wav, Ogg };

    struct Written {
        std::string file;
        std::uintmax_t bytes;
        double seconds;
    };

    // Renders one clip and finishes it: one-offs get de-clicked edges, everything is peak
    // normalised to kPeakDb. The music keeps its edges untouched so it loops seamlessly.
    static Channels finish(const ClipSpec& clip);

    // Writes every clip and manifest.json into `dir` (created if missing). Throws on I/O errors.
    static std::vector<Written> generateAll(const std::filesystem::path& dir, Format format = Format::Wav);

    // The manifest text: which file holds each effect id, each effect source slot and the music.
    static std::string manifestJson(Format format = Format::Wav);
    // A clip's file name in `format` (the catalogue names the WAV files).
    static std::string fileName(const ClipSpec& clip, Format format);
};

}  // namespace sfx
