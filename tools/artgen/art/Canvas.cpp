/*
 * Rasterises signed-distance shapes into premultiplied float pixels and converts the result to
 * 8-bit straight RGBA. Filling calls end in composite(), which samples a coverage function and a
 * paint at pixel centres and blends them over what is there; erase, mask and fade instead scale
 * existing pixels down. Shapes are read in the frame current at the call, so changing the frame
 * later does not move what is already drawn. Conversion leaves the stored pixels untouched.
 */
#include "art/Canvas.h"

#include <algorithm>
#include <cmath>

#include "art/Sdf.h"

namespace art {

// Starts fully transparent. Both sides are widened before multiplying, so the pixel count is not
// computed in int.
Canvas::Canvas(int width, int height)
    : width_(width), height_(height), frame_(Frame::pixelsUp(height)),
      px_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), Rgba{0.f, 0.f, 0.f, 0.f}) {}

void Canvas::composite(const Bounds& localBounds, const Coverage& coverage, const Paint& paint, float opacity) {
    Bounds b = frame_.toPixel(localBounds);
    // One infinite side is enough to visit the whole canvas; converting an infinite bound to int
    // below would be undefined.
    if (b.unbounded()) b = {0.f, 0.f, static_cast<float>(width_), static_cast<float>(height_)};
    if (b.empty()) return;
    // Rounded outwards with one more pixel for the soft edge, then clamped to the canvas: bounds
    // from 10.3 to 20.2 visit columns 9 to 22.
    const int x0 = std::max(0, static_cast<int>(std::floor(b.x0)) - 1);
    const int y0 = std::max(0, static_cast<int>(std::floor(b.y0)) - 1);
    const int x1 = std::min(width_ - 1, static_cast<int>(std::ceil(b.x1)) + 1);
    const int y1 = std::min(height_ - 1, static_cast<int>(std::ceil(b.y1)) + 1);
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const Vec2 local = frame_.toLocal({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f});
            const float cov = coverage(local);
            // Leaves before calling the paint, which is only needed where the shape covers
            // something.
            if (cov <= 0.f) continue;
            const Rgba c = paint(local);
            const float a = std::clamp(c.a * cov * opacity, 0.f, 1.f);
            if (a <= 0.f) continue;
            Rgba& d = px_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)];
            const float keep = 1.f - a;
            // Source-over with a premultiplied destination: red at alpha 0.5 over opaque blue
            // gives (0.5, 0, 0.5, 1).
            d = {c.r * a + d.r * keep, c.g * a + d.g * keep, c.b * a + d.b * keep, a + d.a * keep};
        }
    }
}

void Canvas::fill(const Shape& shape, const Paint& paint, float opacity) {
    // The size of one pixel in frame units, so edges stay one pixel wide at any scale; at scale 58
    // it is about 0.017.
    const float pixel = 1.f / frame_.scale;
    composite(shape.bounds(), [&](Vec2 p) { return sdf::coverage(shape(p), pixel); }, paint, opacity);
}

void Canvas::stroke(const Shape& shape, float width, const Paint& paint, float opacity) {
    fill(shape.outline(width), paint, opacity);
}

void Canvas::softFill(const Shape& shape, float softness, const Paint& paint, float opacity) {
    // The soft edge reaches outside the shape, so the bounds must grow with it or the fade would
    // be cut off.
    composite(shape.bounds().grown(softness), [&](Vec2 p) { return sdf::soft(shape(p), softness); }, paint, opacity);
}

void Canvas::shadow(const Shape& shape, Vec2 offset, float softness, Rgba colour) {
    softFill(shape.moved(offset), softness, colour);
}

void Canvas::glow(const Shape& shape, float radius, Rgba colour) {
    composite(shape.bounds().grown(radius),
              [&](Vec2 p) {
                  const float d = shape(p);
                  if (d <= 0.f) return 1.f;
                  // Falls from 1 at the edge to 0 at radius, and squaring makes it drop quickly at
                  // first: halfway out the light is 0.25.
                  const float t = 1.f - std::min(d / radius, 1.f);
                  return t * t;
              },
              Paint(colour), 1.f);
}

void Canvas::erase(const Shape& shape, float amount) {
    const float pixel = 1.f / frame_.scale;
    Bounds b = frame_.toPixel(shape.bounds());
    if (b.unbounded()) b = {0.f, 0.f, static_cast<float>(width_), static_cast<float>(height_)};
    const int x0 = std::max(0, static_cast<int>(std::floor(b.x0)) - 1);
    const int y0 = std::max(0, static_cast<int>(std::floor(b.y0)) - 1);
    const int x1 = std::min(width_ - 1, static_cast<int>(std::ceil(b.x1)) + 1);
    const int y1 = std::min(height_ - 1, static_cast<int>(std::ceil(b.y1)) + 1);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const Vec2 local = frame_.toLocal({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f});
            // Amount is not clamped, so keep it within 0 to 1; 0.5 leaves half of what lies fully
            // inside.
            const float keep = 1.f - amount * sdf::coverage(shape(local), pixel);
            Rgba& d = px_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)];
            // Colour is premultiplied, so all four channels scale together; lowering alpha alone
            // would brighten the straight colour.
            d = {d.r * keep, d.g * keep, d.b * keep, d.a * keep};
        }
}

void Canvas::mask(const Shape& shape) {
    const float pixel = 1.f / frame_.scale;
    // Visits every pixel rather than the shape's bounds, because those outside the shape are the
    // ones to clear.
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            const Vec2 local = frame_.toLocal({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f});
            const float keep = sdf::coverage(shape(local), pixel);
            Rgba& d = px_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)];
            d = {d.r * keep, d.g * keep, d.b * keep, d.a * keep};
        }
}

void Canvas::fade(float keep) {
    for (Rgba& d : px_) d = {d.r * keep, d.g * keep, d.b * keep, d.a * keep};
}

Rgba Canvas::premultiplied(int x, int y) const {
    // No range check: x and y must lie within the canvas.
    return px_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)];
}

std::vector<std::uint8_t> Canvas::toRgba8() const {
    const std::size_t n = px_.size();
    // Rounds to the nearest step and clamps, so 0.5 becomes 128.
    auto q = [](float v) { return static_cast<std::uint8_t>(std::clamp(std::floor(v * 255.f + 0.5f), 0.f, 255.f)); };
    std::vector<std::uint8_t> out(n * 4, 0);
    std::vector<Rgba> colour(n);
    std::vector<char> known(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const Rgba& p = px_[i];
        out[i * 4 + 3] = q(p.a);
        // Alpha below about 0.002 rounds to 0 and counts as clear, which also keeps the division
        // below away from zero.
        if (out[i * 4 + 3] == 0) continue;
        colour[i] = {p.r / p.a, p.g / p.a, p.b / p.a, 1.f};
        known[i] = 1;
    }
    // Bleed the colours of drawn pixels a few pixels out into the clear ones, one ring a pass.
    constexpr int kBleedPasses = 4;
    for (int pass = 0; pass < kBleedPasses; ++pass) {
        // Each pass reads the old arrays and writes to copies. Filling in place would let a new
        // colour run on along the scan direction within one pass.
        std::vector<char> next = known;
        std::vector<Rgba> nextColour = colour;
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) {
                const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
                if (known[i]) continue;
                // Here the alpha slot counts the known neighbours, for the average below.
                Rgba sum{0.f, 0.f, 0.f, 0.f};
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= width_ || ny >= height_) continue;
                        const std::size_t j = static_cast<std::size_t>(ny) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(nx);
                        if (!known[j]) continue;
                        sum = {sum.r + colour[j].r, sum.g + colour[j].g, sum.b + colour[j].b, sum.a + 1.f};
                    }
                if (sum.a > 0.f) {
                    nextColour[i] = {sum.r / sum.a, sum.g / sum.a, sum.b / sum.a, 1.f};
                    next[i] = 1;
                }
            }
        known.swap(next);
        colour.swap(nextColour);
    }
    // Farther clear pixels take the picture's mean drawn colour.
    Rgba mean{0.f, 0.f, 0.f, 0.f};
    // Tests the output alpha, not known, because bled pixels are known too and must not weigh in
    // the mean.
    for (std::size_t i = 0; i < n; ++i)
        if (out[i * 4 + 3] > 0) mean = {mean.r + colour[i].r, mean.g + colour[i].g, mean.b + colour[i].b, mean.a + 1.f};
    // With nothing drawn the mean stays zero and the division is skipped.
    if (mean.a > 0.f) mean = {mean.r / mean.a, mean.g / mean.a, mean.b / mean.a, 1.f};
    for (std::size_t i = 0; i < n; ++i) {
        // Only colour is written here; alpha was stored in the first loop, so bled pixels remain
        // fully transparent.
        const Rgba c = known[i] ? colour[i] : mean;
        out[i * 4 + 0] = q(c.r);
        out[i * 4 + 1] = q(c.g);
        out[i * 4 + 2] = q(c.b);
    }
    return out;
}

}  // namespace art
