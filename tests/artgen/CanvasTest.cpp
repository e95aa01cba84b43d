// Rasterising shapes: anti-aliased coverage, frames, compositing, and the straight-alpha export
// that the PNG files get.
#include <gtest/gtest.h>

#include <cmath>
#include <stb_image.h>
#include <stdexcept>

#include "art/Canvas.h"
#include "art/PngFile.h"

using art::Canvas;
using art::Frame;
using art::Paint;
using art::Rgba;
using art::Shape;
using art::Vec2;

namespace {
constexpr Rgba kRed{1, 0, 0, 1}, kBlue{0, 0, 1, 1}, kWhite{1, 1, 1, 1};
}

TEST(Canvas, AntiAliasedCircleCoversItsAreaWithPartialPixelsOnlyAtTheEdge) {
    Canvas c(64, 64);
    c.setFrame({{0, 0}, 1});  // pixel coordinates, the y flip does not matter for a circle
    const float r = 20.f;
    c.fill(Shape::circle({32, -32}, r), kWhite);
    double total = 0;
    int partial = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const float a = c.premultiplied(x, y).a;
            total += a;
            if (a > 0.f && a < 1.f) {
                ++partial;
                const float d = std::hypot(x + 0.5f - 32.f, y + 0.5f - 32.f);
                EXPECT_NEAR(d, r, 1.f) << x << "," << y;
            }
        }
    EXPECT_NEAR(total, 3.14159265 * r * r, 0.005 * 3.14159265 * r * r);
    EXPECT_GT(partial, 100);  // a real ramp all around, not a hard edge
    EXPECT_FLOAT_EQ(c.premultiplied(32, 32).a, 1.f);
    EXPECT_FLOAT_EQ(c.premultiplied(0, 0).a, 0.f);
}

TEST(Canvas, FramesPlaceDrawingsYUp) {
    Canvas c(40, 20);
    // Default frame: pixels, y up from the bottom-left corner.
    c.fill(Shape::rect({5, 5}, {5, 5}), kRed);
    EXPECT_FLOAT_EQ(c.premultiplied(2, 17).a, 1.f);  // bottom rows of the image
    EXPECT_FLOAT_EQ(c.premultiplied(2, 2).a, 0.f);
    // Unit frame: -1..1 across the shorter side, centred; +y is up.
    Canvas u(40, 20);
    u.setFrame(Frame::unit(40, 20));
    u.fill(Shape::rect({0, 0.5f}, {0.2f, 0.5f}), kRed);
    EXPECT_FLOAT_EQ(u.premultiplied(20, 3).a, 1.f);
    EXPECT_FLOAT_EQ(u.premultiplied(20, 16).a, 0.f);
    EXPECT_FLOAT_EQ(u.premultiplied(5, 3).a, 0.f);
    // The one-pixel ramp is one pixel of the canvas whatever the frame's scale.
    int partial = 0;
    for (int x = 0; x < 40; ++x) partial += u.premultiplied(x, 5).a > 0.f && u.premultiplied(x, 5).a < 1.f;
    EXPECT_LE(partial, 2);
}

TEST(Canvas, CompositesOverWithPremultipliedAlpha) {
    Canvas c(4, 4);
    const Shape all = Shape::rect({2, 2}, {4, 4});
    c.fill(all, kBlue);
    c.fill(all, kRed, 0.25f);
    const Rgba p = c.premultiplied(1, 1);
    EXPECT_FLOAT_EQ(p.r, 0.25f);
    EXPECT_FLOAT_EQ(p.b, 0.75f);
    EXPECT_FLOAT_EQ(p.a, 1.f);
    // Half-transparent over nothing stays half transparent.
    Canvas d(4, 4);
    d.fill(all, kRed.withAlpha(0.5f));
    d.fill(all, kRed.withAlpha(0.5f));
    EXPECT_FLOAT_EQ(d.premultiplied(1, 1).a, 0.75f);
}

TEST(Canvas, EraseMaskAndFadeTakeAwayCoverage) {
    Canvas c(32, 32);
    c.fill(Shape::rect({16, 16}, {16, 16}), kWhite);
    c.erase(Shape::circle({16, 16}, 6));
    EXPECT_FLOAT_EQ(c.premultiplied(16, 16).a, 0.f);
    EXPECT_FLOAT_EQ(c.premultiplied(2, 2).a, 1.f);
    c.mask(Shape::rect({8, 16}, {8, 16}));  // keep the left half
    EXPECT_FLOAT_EQ(c.premultiplied(28, 2).a, 0.f);
    EXPECT_FLOAT_EQ(c.premultiplied(2, 2).a, 1.f);
    c.fade(0.5f);
    EXPECT_FLOAT_EQ(c.premultiplied(2, 2).a, 0.5f);
    EXPECT_FLOAT_EQ(c.premultiplied(2, 2).r, 0.5f);
}

TEST(Canvas, ShadowsAndGlowsFadeWithDistance) {
    Canvas c(64, 16);
    c.setFrame({{0, 8}, 1});
    c.glow(Shape::rect({8, 0}, {8, 8}), 20.f, kWhite);
    float previous = 2.f;
    for (int x = 16; x < 40; ++x) {
        const float a = c.premultiplied(x, 8).a;
        EXPECT_LE(a, previous) << x;
        previous = a;
    }
    EXPECT_FLOAT_EQ(c.premultiplied(2, 8).a, 1.f);
    EXPECT_FLOAT_EQ(c.premultiplied(37, 8).a, 0.f);  // past the glow's reach
    Canvas s(64, 16);
    s.setFrame({{0, 8}, 1});
    s.shadow(Shape::rect({8, 0}, {8, 8}), {20, 0}, 4.f, kWhite);
    EXPECT_FLOAT_EQ(s.premultiplied(2, 8).a, 0.f);  // the shadow moved away from the shape
    EXPECT_FLOAT_EQ(s.premultiplied(30, 8).a, 1.f);
    const float edge = s.premultiplied(36, 8).a;
    EXPECT_GT(edge, 0.f);
    EXPECT_LT(edge, 1.f);
}

TEST(Canvas, ExportKeepsEdgeColoursCleanAndBleedsThemIntoClearPixels) {
    Canvas c(32, 32);
    c.fill(Shape::circle({16, 16}, 8.3f), kRed);
    // A far blue patch makes the picture's mean colour purple, which bled pixels must not take.
    c.fill(Shape::rect({30, 30}, {1.5f, 1.5f}), kBlue);
    const auto px = c.toRgba8();
    int partial = 0;
    for (int i = 0; i < 32 * 32; ++i) {
        const std::uint8_t a = px[i * 4 + 3];
        if (a > 0 && a < 255) ++partial;
        // No dark fringe: every pixel near the circle, partly covered or clear, is pure red.
        const int x = i % 32, y = i / 32;
        if (std::hypot(x + 0.5f - 16.f, y + 0.5f - 16.f) < 11.5f) {
            EXPECT_EQ(px[i * 4 + 0], 255) << x << "," << y;
            EXPECT_EQ(px[i * 4 + 2], 0) << x << "," << y;
        }
    }
    EXPECT_GT(partial, 20);
    EXPECT_EQ(px[(16 * 32 + 16) * 4 + 3], 255);
    EXPECT_EQ(px[3], 0);
}

TEST(Paint, GradientsBlendStopsWithPremultipliedAlpha) {
    const Paint g = Paint::linear({0, 0}, {10, 0}, kRed, kBlue);
    const Rgba mid = g({5, 3});
    EXPECT_FLOAT_EQ(mid.r, 0.5f);
    EXPECT_FLOAT_EQ(mid.b, 0.5f);
    EXPECT_FLOAT_EQ(g({-5, 0}).r, 1.f);  // clamped before the start
    EXPECT_FLOAT_EQ(g({50, 0}).b, 1.f);
    // Fading to a transparent stop keeps the opaque stop's hue.
    const Rgba fade = Paint::sample({{0.f, kRed}, {1.f, kBlue.withAlpha(0.f)}}, 0.5f);
    EXPECT_FLOAT_EQ(fade.r, 1.f);
    EXPECT_FLOAT_EQ(fade.b, 0.f);
    EXPECT_FLOAT_EQ(fade.a, 0.5f);
    const Paint r = Paint::radial({0, 0}, 10, {{0.f, kWhite}, {0.5f, kRed}, {1.f, kBlue}});
    EXPECT_FLOAT_EQ(r({0, 5}).g, 0.f);
    EXPECT_FLOAT_EQ(r({5, 0}).r, 1.f);
    EXPECT_FLOAT_EQ(r({0, 0}).g, 1.f);
}

TEST(PngFile, RoundTripsThroughTheDecoder) {
    Canvas c(24, 12);
    c.fill(Shape::circle({8, 6}, 5), kRed.withAlpha(0.7f));
    c.fill(Shape::rect({18, 6}, {4, 3}, 1), kBlue);
    const auto rgba = c.toRgba8();
    const auto png = art::PngFile::encode(rgba, 24, 12);
    int w = 0, h = 0, n = 0;
    stbi_uc* back = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &w, &h, &n, 4);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(w, 24);
    EXPECT_EQ(h, 12);
    EXPECT_TRUE(std::equal(rgba.begin(), rgba.end(), back));
    stbi_image_free(back);
    EXPECT_THROW(art::PngFile::encode(rgba, 24, 13), std::runtime_error);
}
