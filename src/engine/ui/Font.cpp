/*
 * Reads TrueType files through stb_truetype and packs rasterised glyphs into shared atlas
 * textures. Load keeps one entry per path in the thread's cache, and GetGlyph keeps one entry per
 * codepoint and size. On a glyph miss, GetGlyph measures the outline, renders it into scratch_,
 * asks Place for a free cell and copies the coverage there. Metrics and kerning are scaled from
 * the face on every call, so they need no cache.
 */
#include "engine/ui/Font.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>

#include "engine/platform/Log.h"
#include "engine/render/Texture.h"

namespace engine {

// `info` keeps pointers into `data`, so the bytes must stay unchanged for as long as the face is
// used.
struct Font::Face {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
};

namespace {

constexpr const char* kFontDir = "/usr/share/fonts/truetype/dejavu/";

// Per thread: a font fills its glyph cache (and its pages' textures, in the thread's GL
// context) as text is laid out, so each thread's worlds have fonts of their own.
std::map<std::string, std::unique_ptr<Font>>& Cache() {
    thread_local std::map<std::string, std::unique_ptr<Font>> cache;
    return cache;
}

}  // namespace

// Defined here because the header only forward-declares Face and Texture, and the unique_ptr
// members need the complete types to delete them.
Font::~Font() = default;

Font* Font::Default(bool bold) {
    return Load(std::string(kFontDir) + (bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf"));
}

Font* Font::Load(const std::string& path) {
    auto& cache = Cache();
    auto it = cache.find(path);
    if (it != cache.end()) return it->second.get();  // a failed path stays null: logged once
    std::unique_ptr<Font> font(new Font());
    std::string error;
    if (!font->Open(path, error)) {
        log::Error("font \"" + path + "\" not loaded: " + error);
        font.reset();
    }
    // The cache owns the font; callers borrow this pointer, which stays valid when the map grows.
    Font* raw = font.get();
    cache.emplace(path, std::move(font));
    return raw;
}

bool Font::Open(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open the file (package fonts-dejavu-core provides the default face)";
        return false;
    }
    face_ = std::make_unique<Face>();
    face_->data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Index 0 selects the first face when the file is a collection; a negative offset means the
    // data is not recognised as a font.
    int offset = stbtt_GetFontOffsetForIndex(face_->data.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&face_->info, face_->data.data(), offset)) {
        error = "not a TrueType font";
        return false;
    }
    path_ = path;
    return true;
}

float Font::ScaleFor(int pixelSize) const {
    return stbtt_ScaleForMappingEmToPixels(&face_->info, float(pixelSize));
}

Font::Metrics Font::MetricsFor(int pixelSize) const {
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&face_->info, &ascent, &descent, &gap);
    // Clamped as in GetGlyph, so a request for 400 gets the metrics of the 256 pixel glyphs that
    // are really drawn.
    float s = ScaleFor(std::clamp(pixelSize, 1, kMaxPixelSize));
    return {ascent * s, descent * s, gap * s};
}

float Font::Kerning(const Glyph& left, const Glyph& right, int pixelSize) const {
    // The kerning is looked up by glyph index in unscaled font units, so the sizes at which the
    // two glyphs were rasterised do not matter.
    int k = stbtt_GetGlyphKernAdvance(&face_->info, left.index, right.index);
    return k ? k * ScaleFor(std::clamp(pixelSize, 1, kMaxPixelSize)) : 0.f;
}

void Font::Place(int w, int h, int& x, int& y, Texture*& page) {
    constexpr int pad = 1;  // keeps linear filtering from bleeding in the neighbour
    // Starts a new shelf below the tallest glyph of the current one. A first 10x12 glyph lands at
    // (1, 1) and moves penX_ to 12; the next shelf then starts at y = 1 + 12 + 1 = 14.
    if (pages_.empty() || penX_ + w + pad > kPageSize) {
        penX_ = pad;
        penY_ += rowHeight_ + pad;
        rowHeight_ = 0;
    }
    // Tested after the shelf break so that it sees the new penY_. Earlier pages are not filled
    // further but must stay alive, since cached glyphs point at them.
    if (pages_.empty() || penY_ + h + pad > kPageSize) {
        pages_.push_back(std::make_unique<Texture>(kPageSize, kPageSize, Color(1.f, 1.f, 1.f, 0.f)));
        pages_.back()->SetName(path_ + "#glyphs" + std::to_string(pages_.size() - 1));
        penX_ = penY_ = pad;
        rowHeight_ = 0;
    }
    x = penX_;
    y = penY_;
    penX_ += w + pad;
    rowHeight_ = std::max(rowHeight_, h);
    page = pages_.back().get();
}

const Font::Glyph& Font::GetGlyph(std::uint32_t codepoint, int pixelSize) {
    pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
    // The clamped size fits in the low 16 bits, so keys cannot collide: codepoint 65 at size 32
    // gives 65 * 65536 + 32 = 4259872.
    std::uint64_t key = (std::uint64_t(codepoint) << 16) | std::uint64_t(pixelSize);
    auto it = glyphs_.find(key);
    if (it != glyphs_.end()) return it->second;

    Glyph g;
    const stbtt_fontinfo* info = &face_->info;
    g.index = stbtt_FindGlyphIndex(info, int(codepoint));
    float s = ScaleFor(pixelSize);
    int advance = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(info, g.index, &advance, &lsb);
    g.advance = advance * s;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(info, g.index, s, s, &x0, &y0, &x1, &y1);
    int w = x1 - x0, h = y1 - y0;
    if (w > 0 && h > 0) {
        scratch_.assign(std::size_t(w) * std::size_t(h), 0);
        stbtt_MakeGlyphBitmap(info, scratch_.data(), w, h, w, s, s, g.index);
        int px = 0, py = 0;
        Texture* page = nullptr;
        Place(w, h, px, py, page);
        // stb writes rows top to bottom; engine textures run bottom to top.
        std::uint8_t* pixels = page->data();
        for (int row = 0; row < h; ++row) {
            // With h = 10 and py = 1, bitmap row 0 goes to texture row 10 and row 9 to texture row
            // 1.
            int ty = py + (h - 1 - row);
            for (int col = 0; col < w; ++col) {
                std::uint8_t* p = pixels + (std::size_t(ty) * kPageSize + std::size_t(px + col)) * 4;
                p[0] = p[1] = p[2] = 255;
                p[3] = scratch_[std::size_t(row) * w + col];
            }
        }
        page->MarkDirty();
        g.page = page;
        g.uvLo = Vec2(float(px), float(py)) / float(kPageSize);
        g.uvHi = Vec2(float(px + w), float(py + h)) / float(kPageSize);
        // The stb box has y pointing down, so y1 is the bottom edge: a descender reaching 3 pixels
        // below the baseline has y1 = 3 and offset y = -3.
        g.offset = Vec2(float(x0), float(-y1));
        g.size = Vec2(float(w), float(h));
    }
    // Inkless glyphs are cached too. The reference survives later insertions because unordered_map
    // does not move its elements.
    return glyphs_.emplace(key, g).first->second;
}

}  // namespace engine
