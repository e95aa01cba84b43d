/*
 * Checks the path from characters to drawable quads: a font rasterises glyphs into an atlas, a
 * text breaks and aligns its lines in a rectangle, and the overlay turns the scene's images and
 * texts into coloured quads in screen pixels. Layout tests ask the text component directly for its
 * lines or ink bounds. Overlay tests build widgets, collect the quads and compare their order,
 * corners, texture coordinates and colours. Quads are a snapshot, so they are collected again
 * after each change to the scene.
 */
#include "UiFixture.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Font.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiOverlay.h"

using namespace engine;
using uitest::UiFixture;

namespace {

class TextTest : public UiFixture {
protected:
    // Adds a new label on each call. Centred anchors and pivot put the local origin in the middle
    // of the box, so local coordinates run from -size / 2 to size / 2.
    Text& MakeText(const std::string& s, Vec2 size, Text::Anchor align = Text::Anchor::UpperLeft) {
        Text& t = *MakeRect("Label", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, size)
                       .gameObject()
                       .AddComponent<Text>();
        t.text = s;
        t.fontSize = 40;
        t.alignment = align;
        return t;
    }
};

// The overlay's quads for the current scene, as the renderer would get them.
class OverlayTest : public UiFixture {
protected:
    OverlayTest() { overlay = &world.AddSubsystem<UiOverlay>(world); }
    // Starts from an empty list each time, so the result holds just what the overlay adds for the
    // scene as it is now.
    std::vector<Quad2D> Quads() {
        std::vector<Quad2D> q;
        overlay->CollectOverlay(q);
        return q;
    }
    UiOverlay* overlay = nullptr;
};

}  // namespace

TEST(FontTest, DefaultFaceRasterisesGlyphsIntoItsAtlas) {
    Font* f = Font::Default();
    // A fatal check, because the pointer is dereferenced on the next line.
    ASSERT_NE(f, nullptr) << "DejaVu Sans comes from the fonts-dejavu-core package";
    const Font::Glyph& a = f->GetGlyph('A', 32);
    ASSERT_NE(a.page, nullptr);
    EXPECT_GT(a.size.x, 10.f);
    EXPECT_GT(a.advance, a.size.x * 0.8f);
    // Comparing addresses shows that the second request returns the stored glyph and not an equal
    // copy.
    EXPECT_EQ(&f->GetGlyph('A', 32), &a) << "a glyph is rasterised once per size";
    EXPECT_EQ(f->GetGlyph(' ', 32).page, nullptr) << "a space has no ink";
    // Its bitmap holds coverage: some texel inside the glyph's box is opaque.
    int x0 = int(a.uvLo.x * a.page->width()), y0 = int(a.uvLo.y * a.page->height());
    // uvLo is a fraction of the page, so it was scaled by the page size to find the first texel,
    // while size already counts texels. Scanning only this box keeps ink elsewhere on the page
    // from satisfying the check.
    float maxAlpha = 0.f;
    for (int y = y0; y < y0 + int(a.size.y); ++y)
        for (int x = x0; x < x0 + int(a.size.x); ++x) maxAlpha = std::max(maxAlpha, a.page->GetPixel(x, y).a);
    EXPECT_GT(maxAlpha, 0.9f);
    EXPECT_NE(Font::Default(true), f) << "bold is its own face";
    // A font that cannot be loaded gives null; the default face is not put in its place.
    EXPECT_EQ(Font::Load("/nonexistent/font.ttf"), nullptr);
}

TEST_F(TextTest, LinesBreakAtNewlinesAndWrapAtTheRectangle) {
    Text& t = MakeText("Stage\n12", {1000, 200});
    EXPECT_EQ(t.LaidOutLines(), (std::vector<std::string>{"Stage", "12"}));

    t.text = "one two three four";
    // The width is measured on a second label with the same font size, so the test does not depend
    // on the font's metrics. Five spare units hold "one two" but are too few for "three four",
    // hence three lines.
    float oneTwo = MakeText("one two", {1000, 100}).PreferredSize().x;
    t.GetComponent<RectTransform>()->SetSizeDelta({oneTwo + 5.f, 400});
    EXPECT_EQ(t.LaidOutLines(), (std::vector<std::string>{"one two", "three", "four"}));

    t.horizontalOverflow = Text::HorizontalWrap::Overflow;
    EXPECT_EQ(t.LaidOutLines(), (std::vector<std::string>{"one two three four"}));

    t.horizontalOverflow = Text::HorizontalWrap::Wrap;
    t.text = "abcdefghijklmnop";
    t.GetComponent<RectTransform>()->SetSizeDelta({100, 400});
    auto lines = t.LaidOutLines();
    ASSERT_GT(lines.size(), 1u) << "a word wider than the box breaks inside";
    std::string joined;
    for (auto& l : lines) joined += l;
    // Joining the pieces must give the word back: a break inside a word neither loses a letter nor
    // adds a hyphen.
    EXPECT_EQ(joined, "abcdefghijklmnop");

    // The ö and ß take more than one byte each in UTF-8, so this text would come back damaged if
    // layout treated bytes as characters.
    t.text = "Größe 5";
    t.GetComponent<RectTransform>()->SetSizeDelta({1000, 400});
    EXPECT_EQ(t.LaidOutLines(), std::vector<std::string>{"Größe 5"});
}

TEST_F(TextTest, TruncationDropsLinesBelowTheBox) {
    Text& t = MakeText("a\nb\nc\nd", {500, 100});
    EXPECT_EQ(t.LaidOutLines().size(), 4u) << "overflowing by default";
    t.verticalOverflow = Text::VerticalWrap::Truncate;
    // At font size 40, two lines fit into 100 units and a third does not.
    EXPECT_EQ(t.LaidOutLines(), (std::vector<std::string>{"a", "b"}));
}

TEST_F(TextTest, AlignmentPlacesTheInkInsideTheBox) {
    const Vec2 box{600, 300};
    struct Case {
        Text::Anchor align;
        int column, row;  // 0 left/top, 1 centre, 2 right/bottom
    };
    const Case cases[] = {{Text::Anchor::UpperLeft, 0, 0}, {Text::Anchor::MiddleCenter, 1, 1}, {Text::Anchor::LowerRight, 2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.align));
        Text& t = MakeText("12", box, c.align);
        UiRect ink = t.InkBounds();
        ASSERT_GT(ink.width(), 0.f);
        const float slack = 12.f;  // side bearings and the line's ascent above the digits
        switch (c.column) {
            case 0: EXPECT_NEAR(ink.xMin(), -box.x / 2, slack); break;
            // Centring leaves only the difference between the left and right bearings, so the
            // tolerance can be much tighter than at the edges.
            case 1: EXPECT_NEAR(ink.center().x, 0.f, 3.f); break;
            default: EXPECT_NEAR(ink.xMax(), box.x / 2, slack); break;
        }
        // Local y grows upwards: the top edge is at 150 and the bottom edge at -150.
        switch (c.row) {
            case 0: EXPECT_NEAR(ink.yMax(), box.y / 2, slack); break;
            case 1: EXPECT_NEAR(ink.center().y, 0.f, slack); break;
            default:
                EXPECT_GT(ink.yMin(), -box.y / 2) << "digits sit on the baseline, above the descent";
                EXPECT_LT(ink.yMin(), -box.y / 2 + slack);
                break;
        }
        // Removes this case's label so that labels do not pile up in the scene. The reference t
        // must not be used after this.
        world.scene().DestroyImmediate(t.gameObject());
    }
}

TEST_F(OverlayTest, ImageColourCoversItsRectangleInScreenPixels) {
    Image& img = MakeImage("Panel", {0, 0}, {200, 100});
    img.color = Color(0.2f, 0.4f, 0.6f, 0.8f);
    auto q = Quads();
    ASSERT_EQ(q.size(), 1u);
    // The screen centre is (540, 960), so a 200 x 100 box starts at (540 - 100, 960 - 50). Corner
    // 0 is the lower left and corner 2 the upper right.
    EXPECT_EQ(q[0].corners[0], Vec2(440, 910));
    EXPECT_EQ(q[0].corners[2], Vec2(640, 1010));
    EXPECT_EQ(q[0].color, img.color);
    EXPECT_EQ(q[0].texture, nullptr);
}

TEST_F(OverlayTest, CanvasGroupAlphaMultipliesDownAndZeroHides) {
    Image& outer = MakeImage("Outer", {0, 0}, {400, 400});
    Image& inner = MakeImage("Inner", {0, 0}, {100, 100}, &outer.transform());
    CanvasGroup& outerGroup = *outer.gameObject().AddComponent<CanvasGroup>();
    CanvasGroup& innerGroup = *inner.gameObject().AddComponent<CanvasGroup>();
    outerGroup.alpha = 0.5f;
    innerGroup.alpha = 0.5f;
    auto q = Quads();
    ASSERT_EQ(q.size(), 2u);
    EXPECT_FLOAT_EQ(q[0].color.a, 0.5f);
    // The inner image gets both groups: 0.5 x 0.5.
    EXPECT_FLOAT_EQ(q[1].color.a, 0.25f);

    innerGroup.ignoreParentGroups = true;
    EXPECT_FLOAT_EQ(Quads()[1].color.a, 0.5f);

    outerGroup.alpha = 0.f;
    q = Quads();
    ASSERT_EQ(q.size(), 1u) << "a group alpha of 0 hides the outer image";
    EXPECT_EQ(q[0].corners[0], Vec2(490, 910)) << "only the inner one, which ignores its parents, shows";

    innerGroup.ignoreParentGroups = false;
    // With the parent's group counted again, the inner alpha is 0 x 0.5, so nothing is left to
    // draw.
    EXPECT_TRUE(Quads().empty());
    outerGroup.SetEnabled(false);
    EXPECT_EQ(Quads().size(), 2u) << "a disabled group has no effect";
}

TEST_F(OverlayTest, DrawOrderIsHierarchyOrderThenCanvasSortingOrder) {
    // The higher canvas and its image are created first, so only the sorting order can put that
    // image last.
    Canvas& top = MakeCanvas("Top", 10);
    MakeImage("OnTop", {0, 0}, {10, 10}, &top.transform()).color = Color(0, 0, 1, 1);
    Image& a = MakeImage("A", {0, 0}, {10, 10});
    a.color = Color(1, 0, 0, 1);
    MakeImage("AChild", {0, 0}, {10, 10}, &a.transform()).color = Color(1, 1, 0, 1);
    MakeImage("B", {0, 0}, {10, 10}).color = Color(0, 1, 0, 1);
    auto q = Quads();
    ASSERT_EQ(q.size(), 4u);
    EXPECT_EQ(q[0].color, Color(1, 0, 0, 1));
    EXPECT_EQ(q[1].color, Color(1, 1, 0, 1)) << "a child draws over its parent";
    EXPECT_EQ(q[2].color, Color(0, 1, 0, 1)) << "a later sibling draws over the earlier one's subtree";
    EXPECT_EQ(q[3].color, Color(0, 0, 1, 1)) << "the higher canvas draws last";

    top.SetEnabled(false);
    EXPECT_EQ(Quads().size(), 3u);
}

TEST_F(OverlayTest, SpritesSliceAndFill) {
    Texture tex(64, 32, Color(1.f));
    Sprite sprite;
    sprite.texture = &tex;
    sprite.border = Vec4(8, 8, 8, 8);
    Image& img = MakeImage("Frame", {0, 0}, {200, 100});
    img.sprite = &sprite;
    img.type = Image::Type::Sliced;
    auto q = Quads();
    // Slicing gives a 3 x 3 grid that starts at the lower-left corner. Its first piece spans 8 of
    // 64 texels across and 8 of 32 up, while the one in the middle is the piece that fillCenter
    // switches off.
    ASSERT_EQ(q.size(), 9u);
    EXPECT_EQ(q[0].corners[0], Vec2(440, 910));
    EXPECT_EQ(q[0].corners[2], Vec2(448, 918)) << "corner pieces keep their pixel size";
    EXPECT_EQ(q[0].uvMax, Vec2(8.f / 64, 8.f / 32));
    img.fillCenter = false;
    EXPECT_EQ(Quads().size(), 8u);

    img.type = Image::Type::Filled;
    img.fillAmount = 0.25f;
    img.fillOrigin = 1;  // from the right
    q = Quads();
    ASSERT_EQ(q.size(), 1u);
    // A quarter of 200 pixels is 50, so the visible part starts at 640 - 50. The texture is
    // cropped to match and not squeezed: its last quarter begins at 0.75.
    EXPECT_EQ(q[0].corners[0], Vec2(590, 910));
    EXPECT_FLOAT_EQ(q[0].uvMin.x, 0.75f);
    img.fillAmount = 0.f;
    EXPECT_TRUE(Quads().empty());

    img.type = Image::Type::Simple;
    img.preserveAspect = true;  // a 2:1 sprite in a 200 x 100 box fits exactly; try a tall box
    img.GetComponent<RectTransform>()->SetSizeDelta({200, 400});
    q = Quads();
    // The width of 200 is the tighter limit, so a 2:1 sprite becomes 100 tall, centred in the
    // 400-unit box.
    EXPECT_EQ(q[0].corners[0], Vec2(440, 960 - 50));
    EXPECT_EQ(q[0].corners[2], Vec2(640, 960 + 50));

    RawImage& raw = *MakeRect("Video", nullptr, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {10, 10}).gameObject().AddComponent<RawImage>();
    raw.texture = &tex;
    // The rectangle is x, y, width and height, so the right edge is 0.5 + 0.5 = 1. The raw image
    // was added last among its siblings, which makes its quad the last one.
    raw.uvRect = Vec4(0.5f, 0.f, 0.5f, 1.f);
    q = Quads();
    EXPECT_EQ(q.back().texture, &tex);
    EXPECT_EQ(q.back().uvMin, Vec2(0.5f, 0.f));
    EXPECT_EQ(q.back().uvMax, Vec2(1.f, 1.f));
}

TEST_F(OverlayTest, TextBecomesGlyphQuadsOfItsColour) {
    Text& t = *MakeRect("Stage", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 100})
                   .gameObject()
                   .AddComponent<Text>();
    t.text = "12 3";
    t.fontSize = 60;
    t.color = Color(1, 1, 1, 1);
    auto q = Quads();
    ASSERT_EQ(q.size(), 3u) << "one quad per inked glyph; the space has none";
    for (const Quad2D& g : q) {
        // Glyph textures supply only coverage, so the quad must be flagged as such and carry the
        // text's colour itself.
        EXPECT_TRUE(g.alphaTexture);
        EXPECT_NE(g.texture, nullptr);
        EXPECT_EQ(g.color, t.color);
        EXPECT_LT(g.corners[0].x, g.corners[2].x);
    }
    EXPECT_LT(q[0].corners[0].x, q[1].corners[0].x) << "left to right";
    // The other checks call the overlay directly; this one confirms that the renderer knows about
    // it too, and has it just once.
    EXPECT_EQ(world.GetSubsystem<RenderSystem>()->overlaySources().size(), 1u) << "registered with the renderer";
}
