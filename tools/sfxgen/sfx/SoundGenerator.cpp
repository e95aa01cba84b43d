/*
 * Renders each catalogue clip, finishes it, writes it as WAV or Ogg, and then writes a JSON
 * manifest listing the clips. Both the writing loop and the manifest get their names from the same
 * function, so the entries match the files on disk. The returned list has one record per file,
 * with the manifest last.
 */
#include "sfx/SoundGenerator.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "sfx/Audio.h"
#include "sfx/Biquad.h"
#include "sfx/Processing.h"
#include "sfx/OggWriter.h"
#include "sfx/WavWriter.h"

namespace sfx {

namespace {
constexpr double kFadeInSeconds = 0.002;
constexpr double kFadeOutSeconds = 0.015;

// Filters in place; the filter is created per call, so no state carries over from one channel to
// the next.
void removeDc(Buffer& b) {
    Biquad hp(Biquad::Type::HighPass, 20.0);
    for (double& s : b.samples()) s = hp.process(s);
}

const char* kindName(ClipKind kind) {
    switch (kind) {
        case ClipKind::Effect: return "effect";
        case ClipKind::Slot: return "slot";
        case ClipKind::Music: return "music";
    }
    return "?";
}
}  // namespace

Channels SoundGenerator::finish(const ClipSpec& clip) {
    Channels ch = clip.render();
    equaliseLengths(ch);
    // The offset is removed before the fades so that they act on the filtered edges. Music skips
    // both, as fades would make a dip at every loop seam.
    if (clip.kind != ClipKind::Music) {
        for (Buffer& b : ch) {
            removeDc(b);
            b.fadeIn(kFadeInSeconds).fadeOut(kFadeOutSeconds);
        }
    }
    // Runs last because filtering and fading both change the peak.
    normalisePeak(ch, kPeakDb);
    return ch;
}

std::string SoundGenerator::fileName(const ClipSpec& clip, Format format) {
    std::string file = clip.file;
    if (format == Format::Ogg) {
        // Cuts at the last dot, so "a.b.wav" becomes "a.b.ogg"; a name without a dot just gains
        // the extension.
        if (const auto dot = file.find_last_of('.'); dot != std::string::npos) file.erase(dot);
        file += ".ogg";
    }
    return file;
}

std::vector<SoundGenerator::Written> SoundGenerator::generateAll(const std::filesystem::path& dir, Format format) {
    std::filesystem::create_directories(dir);
    std::vector<Written> written;
    for (const ClipSpec& clip : clipCatalogue()) {
        const Channels ch = finish(clip);
        const std::string file = fileName(clip, format);
        const std::filesystem::path path = dir / file;
        if (format == Format::Ogg) OggWriter::write(path.string(), ch);
        else WavWriter::write(path.string(), ch);
        written.push_back({file, std::filesystem::file_size(path), ch.front().duration()});
    }
    const std::filesystem::path manifest = dir / kManifestName;
    std::ofstream f(manifest, std::ios::binary | std::ios::trunc);
    f << manifestJson(format);
    if (!f) throw std::runtime_error("cannot write " + manifest.string());
    // Closing pushes buffered text to disk, so the size read next is complete.
    f.close();
    // The manifest has no playing time, hence zero seconds.
    written.push_back({kManifestName, std::filesystem::file_size(manifest), 0.0});
    return written;
}

std::string SoundGenerator::manifestJson(Format format) {
    // Written by hand (names are plain identifiers) so the tool needs no JSON library.
    std::ostringstream out;
    out << "{\n";
    out << "  \"sampleRate\": " << kSampleRate << ",\n";
    out << "  \"peakDb\": " << kPeakDb << ",\n";
    const ClipKind listed[] = {ClipKind::Effect, ClipKind::Slot};
    for (ClipKind kind : listed) {
        out << "  \"" << (kind == ClipKind::Effect ? "effects" : "slots") << "\": [\n";
        // The separator goes before each entry except the first, which avoids a trailing comma
        // that JSON forbids.
        bool first = true;
        for (const ClipSpec& s : clipCatalogue()) {
            if (s.kind != kind) continue;
            out << (first ? "" : ",\n") << "    { \"" << (kind == ClipKind::Effect ? "id" : "slot")
                << "\": " << s.index << ", \"name\": \"" << s.name << "\", \"file\": \"" << fileName(s, format)
                << "\" }";
            first = false;
        }
        out << "\n  ],\n";
    }
    // Valid JSON relies on the catalogue holding exactly one music clip: the slot array above ends
    // with a comma, and this entry ends without one.
    for (const ClipSpec& s : clipCatalogue()) {
        if (s.kind != ClipKind::Music) continue;
        out << "  \"" << kindName(s.kind) << "\": { \"name\": \"" << s.name << "\", \"file\": \""
            << fileName(s, format) << "\", \"loop\": true }\n";
    }
    out << "}\n";
    return out.str();
}

}  // namespace sfx
