#pragma once
// A line or block of text in DejaVu Sans, laid out inside the rectangle with line breaks ('\n')
// and word wrapping. fontSize is the em size in canvas units; glyphs are rasterised at the
// canvas's pixel size so text stays sharp on any screen.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"

namespace engine {

class Text : public Graphic {
public:
    enum class Anchor {
        UpperLeft, UpperCenter, UpperRight,
        MiddleLeft, MiddleCenter, MiddleRight,
        LowerLeft, LowerCenter, LowerRight
    };
    enum class Style { Normal, Bold };
    enum class HorizontalWrap { Wrap, Overflow };
    enum class VerticalWrap { Truncate, Overflow };
    static void Reflect(TypeBuilder<Text>& t);

    Text();

    std::string text;  // UTF-8
    int fontSize = 14;
    Style fontStyle = Style::Normal;
    Anchor alignment = Anchor::UpperLeft;
    float lineSpacing = 1.f;
    HorizontalWrap horizontalOverflow = HorizontalWrap::Wrap;
    // Overflow by default: a label whose box is a little short still shows its text.
    VerticalWrap verticalOverflow = VerticalWrap::Overflow;

    // The lines as laid out for the current rectangle (brings the layout up to date).
    std::vector<std::string> LaidOutLines();
    // Bounds of the laid-out glyph boxes in local units; empty when nothing shows.
    UiRect InkBounds();
    // Width of the widest line and height of the block without wrapping, in local units.
    Vec2 PreferredSize();

    void Populate(const RectTransform& rt, const UiRect& rect, Color multiply, std::vector<Quad2D>& out) override;

private:
    struct Placed {
        const Font::Glyph* glyph;
        Vec2 lo, hi;  // local units
    };
    struct Line {
        std::size_t begin, end;  // into codepoints_
    };
    Font* font() const;
    int PixelSize() const;
    bool UpToDate(const UiRect& r, int pixelSize) const;
    void Layout(const UiRect& r, int pixelSize);
    void BreakLines(float maxWidthPx, int pixelSize, bool wrap);
    float LineWidth(const Line& line, int pixelSize);

    // Layout cache: rebuilt only when one of these changes.
    std::string laidText_;
    int laidSize_ = -1, laidPixels_ = -1;
    Style laidStyle_ = Style::Normal;
    Anchor laidAlign_ = Anchor::UpperLeft;
    float laidSpacing_ = 0.f;
    HorizontalWrap laidH_ = HorizontalWrap::Wrap;
    VerticalWrap laidV_ = VerticalWrap::Overflow;
    UiRect laidRect_;
    std::vector<std::uint32_t> codepoints_;
    std::vector<Line> lines_;
    std::vector<Placed> placed_;
    std::size_t shownLines_ = 0;
};

}  // namespace engine
