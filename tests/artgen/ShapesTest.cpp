// Distance functions and their combinations: the sign and size of the distance decide every
// edge the pictures have.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "art/Sdf.h"
#include "art/Shape.h"
#include "art/StrokeFont.h"

using art::Shape;
using art::Vec2;

namespace {

// Checks signed distances, negative inside a shape and positive outside, at points whose answers
// can be worked out by hand. Primitive shapes come first, then set operations, transforms and
// bounds, and finally letters, which are themselves built as shapes. Most checks call a Shape with
// a point and compare the sign or the value; this helper goes one step further and turns the
// distance into the pixel coverage used for drawing. Sizes given to rectangles are half extents,
// while ring, arc and outline take the full thickness of their band.
float cover(const Shape& s, Vec2 p) { return art::sdf::coverage(s(p)); }

// One shape with three probe points: one deep enough inside for full coverage, one on the outline,
// and one far enough out for none.
struct CoverageCase {
    std::string what;
    Shape shape;
    Vec2 inside, onEdge, outside;
};

}  // namespace

TEST(Shapes, CoverageIsFullInsideHalfOnTheEdgeAndNoneOutside) {
    // Several outside points sit where a cruder shape would still cover them. The rounded corner's
    // {3.9, 3.9} lies within the square but 2.69 from the corner centre {2, 2}, beyond the radius
    // 2. The ring's is its hole, and the concave polygon's {4, 6} is inside the bounding box but
    // off both arms.
    const std::vector<CoverageCase> cases = {
        {"circle", Shape::circle({10, 10}, 5), {10, 10}, {15, 10}, {17, 10}},
        {"ellipse", Shape::ellipse({0, 0}, {8, 3}), {0, 0}, {0, 3}, {0, 5}},
        {"rect", Shape::rect({0, 0}, {4, 2}), {3, 1}, {4, 0}, {6, 0}},
        {"rounded rect corner", Shape::rect({0, 0}, {4, 4}, 2), {3, 3},
         Vec2{2, 2} + art::direction(45) * 2.f, {3.9f, 3.9f}},
        {"ring band", Shape::ring({0, 0}, 10, 2), {0, 10}, {0, 11}, {0, 0}},
        {"arc in span", Shape::arc({0, 0}, 10, 0, 90, 2), {7.07f, 7.07f}, {0, 11}, {0, -10}},
        {"capsule", Shape::capsule({0, 0}, {10, 0}, 2), {5, 0}, {12, 0}, {5, 4}},
        {"concave polygon", Shape::polygon({{0, 0}, {10, 0}, {10, 10}, {8, 10}, {8, 2}, {0, 2}}), {9, 5}, {10, 5}, {4, 6}},
        {"star", Shape::star({0, 0}, 10, 4, 5), {0, 0}, {0, 10}, {0, 13}},
        {"half plane", Shape::halfPlane({0, 0}, {0, 1}), {0, -3}, {5, 0}, {0, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FLOAT_EQ(cover(c.shape, c.inside), 1.f);
        // The tolerance leaves room for edge points that aren't exact in floating point, such as
        // the one at 45 degrees on the rounded corner.
        EXPECT_NEAR(cover(c.shape, c.onEdge), 0.5f, 0.02f);
        EXPECT_FLOAT_EQ(cover(c.shape, c.outside), 0.f);
    }
}

TEST(Shapes, DistancesAreEuclideanWhereTheyAreExact) {
    EXPECT_FLOAT_EQ(Shape::circle({0, 0}, 3)({0, 7}), 4.f);
    EXPECT_FLOAT_EQ(Shape::circle({0, 0}, 3)({0, 0}), -3.f);
    // Beyond a rounded corner the distance is to the corner's circle.
    EXPECT_NEAR(Shape::rect({0, 0}, {4, 4}, 1)({6, 6}), std::sqrt(18.f) - 1.f, 1e-5f);
    // The nearest side of a rectangle with half extents 4 and 2 is 2 away from its centre.
    EXPECT_FLOAT_EQ(Shape::rect({0, 0}, {4, 2})({0, 0}), -2.f);
    EXPECT_FLOAT_EQ(art::sdf::segment({5, 3}, {0, 0}, {10, 0}), 3.f);
    // The point is past the segment's end, so the distance runs to the end point {10, 0}: 3 across
    // and 4 up gives 5. Measuring to the infinite line would give 4.
    EXPECT_FLOAT_EQ(art::sdf::segment({13, 4}, {0, 0}, {10, 0}), 5.f);
    // Past an arc's end the distance is to its round cap.
    EXPECT_NEAR(Shape::arc({0, 0}, 10, 0, 90, 2)({10, -3}), 2.f, 1e-5f);
}

TEST(Shapes, PolygonIgnoresWindingAndHandlesNotches) {
    const std::vector<Vec2> ccw = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const std::vector<Vec2> cw(ccw.rbegin(), ccw.rend());
    // Covers points inside, near a corner, beside an edge, beyond a corner and exactly on an edge,
    // where the distance is 0 and a sign error is easiest to make.
    for (Vec2 p : {Vec2{5, 5}, Vec2{1, 9}, Vec2{12, 5}, Vec2{-3, -4}, Vec2{10, 5}}) {
        EXPECT_FLOAT_EQ(art::sdf::polygon(p, ccw), art::sdf::polygon(p, cw)) << p.x << "," << p.y;
    }
    EXPECT_FLOAT_EQ(art::sdf::polygon({5, 5}, ccw), -5.f);
    // The nearest point is the corner {10, 10}, 3 across and 4 up, so the distance is 5.
    EXPECT_FLOAT_EQ(art::sdf::polygon({13, 14}, ccw), 5.f);
    // A U shape: the middle of the notch is outside, one unit from each arm.
    const std::vector<Vec2> u = {{0, 0}, {6, 0}, {6, 6}, {4, 6}, {4, 2}, {2, 2}, {2, 6}, {0, 6}};
    EXPECT_FLOAT_EQ(art::sdf::polygon({3, 4}, u), 1.f);
    EXPECT_LT(art::sdf::polygon({1, 4}, u), 0.f);
}

TEST(Shapes, ArcSpanWrapsPastAFullTurn) {
    // 300 to 420 degrees covers the right side across 0.
    const Shape a = Shape::arc({0, 0}, 10, 300, 420, 2);
    // 0 degrees is reached as 360 within the span, and 50 degrees as 410, short of the end at 420.
    // Comparing raw angles with 300..420 would reject both.
    EXPECT_LT(a({10, 0}), 0.f);
    EXPECT_LT(a(art::direction(50) * 10.f), 0.f);
    EXPECT_GT(a({-10, 0}), 1.f);
    EXPECT_GT(a({0, 10}), 1.f);
}

TEST(Shapes, CombinationsFollowSetRules) {
    const Shape a = Shape::circle({0, 0}, 5), b = Shape::circle({6, 0}, 5);
    // The circles overlap between x = 1 and x = 5 on the axis. Each probe is in exactly the
    // regions its name says; {3, 8} is about 8.54 from both centres, outside the radius 5.
    const Vec2 onlyA{-3, 0}, both{3, 0}, onlyB{9, 0}, neither{3, 8};
    struct Row {
        const char* op;
        Shape s;
        bool inA, inBoth, inB, inNeither;
    };
    for (const Row& r : {Row{"union", a | b, true, true, true, false}, Row{"intersection", a & b, false, true, false, false},
                         Row{"subtraction", a - b, true, false, false, false}}) {
        SCOPED_TRACE(r.op);
        // Compares signs alone, because a combined distance needn't be the exact distance to the
        // resulting outline.
        EXPECT_EQ(r.s(onlyA) < 0, r.inA);
        EXPECT_EQ(r.s(both) < 0, r.inBoth);
        EXPECT_EQ(r.s(onlyB) < 0, r.inB);
        EXPECT_EQ(r.s(neither) < 0, r.inNeither);
    }
    // Just inside one part's edge and deep inside the other: the union takes the deeper
    // distance, whatever the order, or a faint seam would show where parts overlap.
    const Shape inner = Shape::circle({0, 0}, 5), outer = Shape::rect({0, 0}, {20, 20});
    const Vec2 nearEdge{4.9f, 0};
    // The circle alone gives 4.9 - 5 = -0.1 and the rectangle 4.9 - 20 = -15.1, so the smaller
    // value must win in either order.
    EXPECT_FLOAT_EQ((inner | outer)(nearEdge), -15.1f);
    EXPECT_FLOAT_EQ((outer | inner)(nearEdge), -15.1f);
    EXPECT_FLOAT_EQ(Shape::unite({inner, outer})(nearEdge), -15.1f);
    // The rectangle is the nearest part at 10, against 25 and 19 for the circles, so the union
    // equals the rectangle's own distance.
    EXPECT_FLOAT_EQ(Shape::unite({inner, outer, b})({30, 0}), Shape::rect({0, 0}, {20, 20})({30, 0}));
    // A smooth union fills the seam between two touching circles a little.
    const Vec2 seam{3, 4.2f};
    // The seam point is equally far from both centres, about 5.16, so it lies just 0.16 outside
    // each circle.
    EXPECT_GT((a | b)(seam), 0.f);
    EXPECT_LT(a.smoothUnion(b, 3.f)(seam), (a | b)(seam));
}

TEST(Shapes, TransformsKeepDistancesAndMoveBounds) {
    const Shape box = Shape::rect({2, 0}, {2, 1});
    EXPECT_FLOAT_EQ(box.moved({10, 5})({12, 5}), box({2, 0}));
    // A quarter turn about the origin puts the box above it.
    const Shape turned = box.rotated(90);
    EXPECT_LT(turned({0, 2}), 0.f);
    EXPECT_GT(turned({2, 0}), 0.f);
    EXPECT_NEAR(turned.bounds().y1, 4.f, 1e-5f);
    const Shape big = Shape::circle({0, 0}, 2).scaled(3);
    // The result has to be scaled back up: the point maps to {3, 0} in the small circle, at
    // distance 1, and times 3 that is 3.
    EXPECT_FLOAT_EQ(big({9, 0}), 3.f);
    EXPECT_FLOAT_EQ(big.bounds().x1, 6.f);
    EXPECT_FLOAT_EQ(Shape::circle({0, 0}, 2).grown(1)({4, 0}), 1.f);
    // The outline is a band of width 2 centred on the old edge, so a point on that edge is 1 deep
    // inside it.
    EXPECT_FLOAT_EQ(Shape::circle({0, 0}, 4).outline(2)({0, 4}), -1.f);
}

TEST(Shapes, EveryInsidePointLiesWithinTheBounds) {
    const std::vector<Shape> shapes = {
        Shape::star({3, 4}, 6, 2, 5, 10).rotated(33, {1, 1}),
        Shape::ellipse({0, 0}, {7, 2}).rotated(-50).moved({4, -3}),
        Shape::circle({0, 0}, 3).smoothUnion(Shape::circle({5, 0}, 3), 2).scaled(1.5f, {2, 2}),
        (Shape::rect({0, 0}, {5, 5}) & Shape::halfPlane({0, 0}, {1, 1})).grown(1.5f),
        Shape::polyline({{0, 0}, {4, 6}, {8, -2}}, 1.2f),
    };
    // Samples a grid in quarter steps, which floats hold exactly, so both ends at -20 and 20 are
    // visited. Bounds may be looser than the shape, but none of the sampled inside points may fall
    // outside them by more than rounding.
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        const art::Bounds b = shapes[i].bounds();
        int inside = 0;
        for (float y = -20; y <= 20; y += 0.25f)
            for (float x = -20; x <= 20; x += 0.25f)
                if (shapes[i]({x, y}) <= 0.f) {
                    ++inside;
                    EXPECT_TRUE(x >= b.x0 - 1e-4f && x <= b.x1 + 1e-4f && y >= b.y0 - 1e-4f && y <= b.y1 + 1e-4f)
                        << "shape " << i << " at " << x << "," << y;
                }
        // Guards against a shape that misses the grid, for which the bounds check would never run.
        EXPECT_GT(inside, 0) << "shape " << i;
    }
}

TEST(StrokeFont, WordsScaleWithTheCapHeightAndStayInTheirBox) {
    // Each value of the large style is double the small one, so the word's width must double as
    // well.
    const art::StrokeFont::Style small{20, 5, 2}, large{40, 10, 4};
    EXPECT_NEAR(art::StrokeFont::width("STEPBACK", large), 2.f * art::StrokeFont::width("STEPBACK", small), 1e-3f);
    const Shape word = art::StrokeFont::centred("OK", {100, 50}, large);
    const float w = art::StrokeFont::width("OK", large);
    const art::Bounds b = word.bounds();
    EXPECT_NEAR(b.x0, 100 - w / 2, 0.5f);
    EXPECT_NEAR(b.x1, 100 + w / 2, 0.5f);
    // A cap height of 40 centred on y = 50 runs from 30 to 70.
    EXPECT_NEAR(b.y0, 30.f, 0.5f);
    EXPECT_NEAR(b.y1, 70.f, 0.5f);
    // The strokes have the asked weight: the middle of O's left side is one weight thick.
    EXPECT_NEAR(word({b.x0 + 5, 50}), -5.f, 1e-3f);
    EXPECT_LT(word({b.x0 + 5, 50}), 0.f);
    // The left stroke is 10 thick, so 15 in from the edge is 5 past its inner side.
    EXPECT_GT(word({b.x0 + 15, 50}), 0.f);  // inside the O's counter
}

TEST(StrokeFont, EveryLetterDrawsSomethingAndUnknownOnesAreRefused) {
    const art::StrokeFont::Style style{30, 6, 0};
    for (char c : std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ!?")) {
        const auto glyphs = art::StrokeFont::layout(std::string(1, c), {0, 0}, style);
        ASSERT_EQ(glyphs.size(), 1u) << c;
        const art::Bounds b = glyphs[0].shape.bounds();
        EXPECT_GE(b.y1, 29.f) << c;  // every capital reaches the cap line
        int inside = 0;
        for (float y = 0; y < 30; y += 1)
            for (float x = b.x0; x < b.x1; x += 1) inside += glyphs[0].shape({x, y}) < 0;
        // Counts one-unit grid points inside the glyph. A single full-height stroke of weight 6
        // would cover about 6 * 30 = 180, so 40 leaves slack for differently shaped characters
        // while still failing an empty one.
        EXPECT_GT(inside, 40) << c;
    }
    // A space yields no glyph at all, whereas a character the font lacks, such as a lower-case
    // letter, makes width() throw.
    EXPECT_TRUE(art::StrokeFont::layout(" ", {0, 0}, style).empty());
    EXPECT_FALSE(art::StrokeFont::has('a'));
    EXPECT_THROW(art::StrokeFont::width("Step", style), std::invalid_argument);
}
