/*
 * Turns a UTF-8 string into positioned glyph quads. The string is decoded to code points, split
 * into lines and placed glyph by glyph, and the result is cached with the settings it was made
 * from. Drawing and the line and bounds queries compare those settings first and lay out again
 * only when one differs. Measuring the preferred size borrows the same code point and line
 * buffers, so it has to invalidate the cache. Breaking and placing work in font pixels; positions
 * are scaled to local units at the end.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void Text::Reflect(TypeBuilder<Text>& t) {
    t.Base<Graphic>()
        .Field("text", &Text::text)
        .Field("fontSize", &Text::fontSize)
        .Field("fontStyle", &Text::fontStyle)
        .Field("alignment", &Text::alignment)
        .Field("lineSpacing", &Text::lineSpacing)
        .Field("horizontalOverflow", &Text::horizontalOverflow)
        .Field("verticalOverflow", &Text::verticalOverflow);
}

Text::Text() { color = Color(0.196f, 0.196f, 0.196f, 1.f); }

namespace {

constexpr std::uint32_t kReplacement = 0xFFFD;

// Each continuation byte shifts six more bits in: E2 82 AC starts as 2, becomes 0x82, then 0x20AC.
void DecodeUtf8(const std::string& s, std::vector<std::uint32_t>& out) {
    out.clear();
    std::size_t i = 0, n = s.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        std::uint32_t cp = kReplacement;
        int extra = 0;
        if (c < 0x80) cp = c;
        else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; extra = 1; }
        else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; extra = 2; }
        else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; extra = 3; }
        ++i;
        bool ok = c < 0x80 || extra > 0;
        // A byte that does not continue the sequence is left unconsumed, so the outer loop decodes
        // it afresh as a lead byte.
        for (int k = 0; k < extra; ++k, ++i) {
            if (i >= n || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) { ok = false; break; }
            cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
        }
        // Dropping carriage returns makes CRLF act as a single line break.
        if (cp == '\r') continue;
        out.push_back(ok ? cp : kReplacement);
    }
}

void EncodeUtf8(std::uint32_t cp, std::string& out) {
    if (cp < 0x80) out += char(cp);
    else if (cp < 0x800) { out += char(0xC0 | (cp >> 6)); out += char(0x80 | (cp & 0x3F)); }
    else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12)); out += char(0x80 | ((cp >> 6) & 0x3F)); out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18)); out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F)); out += char(0x80 | (cp & 0x3F));
    }
}

bool IsSpace(std::uint32_t cp) { return cp == ' ' || cp == '\t'; }

}  // namespace

Font* Text::font() const { return Font::Default(fontStyle == Style::Bold); }

// Size 14 at scale 1.5 gives 21 pixels. The lower clamp of 1 keeps later divisions by the pixel
// size defined, even at scale zero.
int Text::PixelSize() const {
    // The canvas scale, not the animated scales below it: a popping label keeps its glyphs.
    float s = 1.f;
    if (Canvas* c = gameObject().GetComponentInParent<Canvas>()) s = c->scaleFactor();
    else s = transform().lossyScale().x;
    int px = int(std::lround(float(fontSize) * std::abs(s)));
    return std::clamp(px, 1, Font::kMaxPixelSize);
}

// Colour is not compared because Populate applies it while emitting quads, so a colour fade reuses
// the layout.
bool Text::UpToDate(const UiRect& r, int pixelSize) const {
    return laidPixels_ == pixelSize && laidSize_ == fontSize && laidStyle_ == fontStyle &&
           laidAlign_ == alignment && laidSpacing_ == lineSpacing && laidH_ == horizontalOverflow &&
           laidV_ == verticalOverflow && laidRect_ == r && laidText_ == text;
}

// Must add advances and kerning the same way as the pen in Layout, or centred and right-aligned
// lines drift.
float Text::LineWidth(const Line& line, int pixelSize) {
    Font* f = font();
    float w = 0.f;
    const Font::Glyph* prev = nullptr;
    std::size_t end = line.end;
    while (end > line.begin && IsSpace(codepoints_[end - 1])) --end;  // trailing spaces do not count
    for (std::size_t i = line.begin; i < end; ++i) {
        const Font::Glyph& g = f->GetGlyph(codepoints_[i], pixelSize);
        if (prev) w += f->Kerning(*prev, g, pixelSize);
        w += g.advance;
        prev = &g;
    }
    return w;
}

// Fills lines_ with index ranges into codepoints_, one paragraph at a time; the newline itself
// belongs to no line.
void Text::BreakLines(float maxWidthPx, int pixelSize, bool wrap) {
    Font* f = font();
    lines_.clear();
    const std::size_t n = codepoints_.size();
    std::size_t paraStart = 0;
    // The bound includes n so that text ending in a newline gets a last empty line: "a\n" yields
    // {0,1} and {2,2}.
    while (paraStart <= n) {
        std::size_t paraEnd = paraStart;
        while (paraEnd < n && codepoints_[paraEnd] != '\n') ++paraEnd;
        std::size_t lineStart = paraStart;
        for (;;) {
            float w = 0.f;
            std::size_t i = lineStart, lastSpace = SIZE_MAX;
            const Font::Glyph* prev = nullptr;
            for (; i < paraEnd; ++i) {
                std::uint32_t cp = codepoints_[i];
                const Font::Glyph& g = f->GetGlyph(cp, pixelSize);
                float adv = g.advance + (prev ? f->Kerning(*prev, g, pixelSize) : 0.f);
                // Spaces may hang past the edge and never start a break. Requiring i > lineStart
                // puts at least one glyph on every line, so a box narrower than a glyph cannot
                // loop forever. The 0.01 absorbs rounding.
                if (wrap && !IsSpace(cp) && i > lineStart && w + adv > maxWidthPx + 0.01f) break;
                if (IsSpace(cp)) lastSpace = i;
                w += adv;
                prev = &g;
            }
            if (i >= paraEnd) {
                lines_.push_back({lineStart, paraEnd});
                break;
            }
            // Break after the last space if the line has one, else inside the word.
            std::size_t end = i, next = i;
            // With 10-pixel glyphs, no kerning and a width of 35, "ab cd" overflows at c (40): the
            // line ends at index 2 and the next starts at 3. A space at the line's very start is
            // ignored, since breaking there would give an empty line.
            if (lastSpace != SIZE_MAX && lastSpace > lineStart) { end = lastSpace; next = lastSpace + 1; }
            lines_.push_back({lineStart, end});
            while (next < paraEnd && IsSpace(codepoints_[next])) ++next;
            lineStart = next;
            if (lineStart >= paraEnd) break;
        }
        paraStart = paraEnd + 1;
    }
}

void Text::Layout(const UiRect& r, int pixelSize) {
    // The key is stored before the early return below, so empty text also counts as laid out and
    // is not retried on each call.
    laidText_ = text;
    laidSize_ = fontSize;
    laidPixels_ = pixelSize;
    laidStyle_ = fontStyle;
    laidAlign_ = alignment;
    laidSpacing_ = lineSpacing;
    laidH_ = horizontalOverflow;
    laidV_ = verticalOverflow;
    laidRect_ = r;
    placed_.clear();
    lines_.clear();
    shownLines_ = 0;
    Font* f = font();
    DecodeUtf8(text, codepoints_);
    if (!f || codepoints_.empty() || fontSize <= 0) return;

    // Size 14 rasterised at 21 pixels gives k = 2/3: dividing by k goes to pixels, multiplying
    // goes back.
    const float k = float(fontSize) / float(pixelSize);  // local units per pixel
    BreakLines(r.width() / k, pixelSize, horizontalOverflow == HorizontalWrap::Wrap);

    Font::Metrics fm = f->MetricsFor(pixelSize);
    float lineHeight = (fm.ascent - fm.descent + fm.lineGap) * lineSpacing;
    // BreakLines has produced at least one line here, so size() - 1 cannot wrap around. Line
    // spacing stretches the gaps between lines, not the height of a single one.
    float blockHeight = float(lines_.size() - 1) * lineHeight + (fm.ascent - fm.descent);
    Vec2 lo = r.min / k, hi = r.max() / k;

    // Relies on Anchor listing three columns per row: LowerCenter is 7, giving column 1 and row 2.
    int column = int(alignment) % 3, row = int(alignment) / 3;
    // Y points up. For a box from 0 to 100 and a block of 40, the middle row starts at 70, leaving
    // 30 above and below.
    float top = row == 0 ? hi.y : row == 1 ? (lo.y + hi.y + blockHeight) * 0.5f : lo.y + blockHeight;

    for (std::size_t li = 0; li < lines_.size(); ++li) {
        const Line& line = lines_[li];
        float baseline = top - fm.ascent - float(li) * lineHeight;
        // Only the bottom edge is tested; the first line whose descent crosses it is dropped with
        // all lines after it.
        if (verticalOverflow == VerticalWrap::Truncate && baseline + fm.descent < lo.y - 0.01f) break;
        ++shownLines_;
        float width = LineWidth(line, pixelSize);
        float pen = column == 0 ? lo.x : column == 1 ? (lo.x + hi.x - width) * 0.5f : hi.x - width;
        const Font::Glyph* prev = nullptr;
        for (std::size_t i = line.begin; i < line.end; ++i) {
            const Font::Glyph& g = f->GetGlyph(codepoints_[i], pixelSize);
            if (prev) pen += f->Kerning(*prev, g, pixelSize);
            // A glyph without a page emits no quad but still advances the pen and takes part in
            // kerning.
            if (g.page) {
                Vec2 gl = Vec2(pen, baseline) + g.offset;
                // The glyph's address is kept in the cache, so it must stay valid until the next
                // layout.
                placed_.push_back({&g, gl * k, (gl + g.size) * k});
            }
            pen += g.advance;
            prev = &g;
        }
    }
}

std::vector<std::string> Text::LaidOutLines() {
    if (const RectTransform* rt = rectTransform()) {
        UiRect r = rt->rect();
        int px = PixelSize();
        if (!UpToDate(r, px)) Layout(r, px);
    }
    std::vector<std::string> out;
    for (std::size_t li = 0; li < shownLines_ && li < lines_.size(); ++li) {
        std::string s;
        for (std::size_t i = lines_[li].begin; i < lines_[li].end; ++i) EncodeUtf8(codepoints_[i], s);
        out.push_back(std::move(s));
    }
    return out;
}

UiRect Text::InkBounds() {
    // Called only to refresh placed_; the returned strings are discarded.
    LaidOutLines();
    if (placed_.empty()) return {};
    Vec2 lo = placed_[0].lo, hi = placed_[0].hi;
    for (const Placed& p : placed_) {
        lo = glm::min(lo, p.lo);
        hi = glm::max(hi, p.hi);
    }
    return UiRect::FromMinMax(lo, hi);
}

Vec2 Text::PreferredSize() {
    Font* f = font();
    DecodeUtf8(text, codepoints_);
    laidPixels_ = -1;  // codepoints_ was reused: the cached layout must be rebuilt
    if (!f || codepoints_.empty() || fontSize <= 0) return Vec2(0.f);
    int px = PixelSize();
    const float k = float(fontSize) / float(px);
    // The zero width has no effect because wrapping is off; only newlines split the text.
    BreakLines(0.f, px, false);
    float widest = 0.f;
    for (const Line& l : lines_) widest = std::max(widest, LineWidth(l, px));
    Font::Metrics fm = f->MetricsFor(px);
    float lineHeight = (fm.ascent - fm.descent + fm.lineGap) * lineSpacing;
    float height = float(lines_.size() - 1) * lineHeight + (fm.ascent - fm.descent);
    return Vec2(widest, height) * k;
}

void Text::Populate(const RectTransform&, const UiRect& r, Color multiply, std::vector<Quad2D>& out) {
    int px = PixelSize();
    if (!UpToDate(r, px)) Layout(r, px);
    if (placed_.empty()) return;
    const Mat4& m = transform().localToWorldMatrix();
    Color c = color * multiply;
    for (const Placed& p : placed_)
        EmitQuad(m, p.lo, p.hi, p.glyph->uvLo, p.glyph->uvHi, c, p.glyph->page, true, out);
}

}  // namespace engine
