#pragma once
// A TrueType face with its glyphs rasterised on demand into atlas pages (engine textures whose
// alpha holds the coverage). Faces are loaded once and kept for the whole run.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Texture;

class Font {
public:
    // One glyph at one pixel size. Pixel quantities use y up, relative to the pen on the baseline.
    struct Glyph {
        const Texture* page = nullptr;  // nullptr for glyphs without ink (space)
        Vec2 uvLo{0.f}, uvHi{0.f};
        Vec2 offset{0.f};  // bottom-left corner of the bitmap from the pen
        Vec2 size{0.f};    // bitmap size
        float advance = 0.f;
        int index = 0;     // glyph index in the face (for kerning)
    };
    struct Metrics {
        float ascent = 0.f;   // above the baseline, positive
        float descent = 0.f;  // below the baseline, negative
        float lineGap = 0.f;
    };

    // DejaVu Sans (regular or bold) from the system font directory; nullptr (logged once) when
    // the file cannot be read.
    static Font* Default(bool bold = false);
    // Any TrueType file; cached by path. nullptr (logged once per path) on failure.
    static Font* Load(const std::string& path);

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // `pixelSize` is the em size in pixels, clamped to 1..kMaxPixelSize.
    const Glyph& GetGlyph(std::uint32_t codepoint, int pixelSize);
    Metrics MetricsFor(int pixelSize) const;
    float Kerning(const Glyph& left, const Glyph& right, int pixelSize) const;

    int pageCount() const { return int(pages_.size()); }
    const Texture& page(int i) const { return *pages_[i]; }
    const std::string& path() const { return path_; }

    static constexpr int kMaxPixelSize = 256;
    static constexpr int kPageSize = 1024;

private:
    Font() = default;
    bool Open(const std::string& path, std::string& error);
    float ScaleFor(int pixelSize) const;
    void Place(int w, int h, int& x, int& y, Texture*& page);

    struct Face;
    std::unique_ptr<Face> face_;
    std::string path_;
    std::vector<std::unique_ptr<Texture>> pages_;
    std::unordered_map<std::uint64_t, Glyph> glyphs_;
    std::vector<unsigned char> scratch_;
    int penX_ = 0, penY_ = 0, rowHeight_ = 0;  // shelf packer of the last page
};

}  // namespace engine
