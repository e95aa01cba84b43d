#pragma once
// An RGBA picture being drawn: premultiplied float pixels, rows top to bottom. Every drawing
// call composites over what is there; shapes and paints are given in the current frame.
#include <cstdint>
#include <functional>
#include <vector>

#include "art/Frame.h"
#include "art/Paint.h"
#include "art/Rgba.h"
#include "art/Shape.h"

namespace art {

class Canvas {
public:
    Canvas(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }

    // Default: Frame::pixelsUp(height), pixel units with y up from the bottom-left corner.
    void setFrame(const Frame& f) { frame_ = f; }
    const Frame& frame() const { return frame_; }

    // The inside of the shape, anti-aliased over one pixel.
    void fill(const Shape& shape, const Paint& paint, float opacity = 1.f);
    // A band of `width` centred on the shape's edge.
    void stroke(const Shape& shape, float width, const Paint& paint, float opacity = 1.f);
    // The shape with its edge softened over `softness` each way.
    void softFill(const Shape& shape, float softness, const Paint& paint, float opacity = 1.f);
    // A blurred copy of the shape, moved by `offset`, edge softened over `softness` each way.
    void shadow(const Shape& shape, Vec2 offset, float softness, Rgba colour);
    // Light around the shape fading out over `radius` beyond its edge (and full inside).
    void glow(const Shape& shape, float radius, Rgba colour);
    // Removes what is drawn inside the shape (amount 1 clears it).
    void erase(const Shape& shape, float amount = 1.f);
    // Keeps only what lies inside the shape.
    void mask(const Shape& shape);
    // Scales the whole picture's opacity by `keep`.
    void fade(float keep);

    // Premultiplied pixel; (0, 0) is the top-left pixel.
    Rgba premultiplied(int x, int y) const;
    // The picture as 8-bit straight RGBA, top row first. Fully transparent pixels take the
    // colour of nearby drawn ones so that filtering at the edges shows no dark fringe.
    std::vector<std::uint8_t> toRgba8() const;

private:
    using Coverage = std::function<float(Vec2)>;
    // Composites `paint` at `coverage(local point)` over every pixel that `localBounds` touches.
    void composite(const Bounds& localBounds, const Coverage& coverage, const Paint& paint, float opacity);

    int width_, height_;
    Frame frame_;
    std::vector<Rgba> px_;  // premultiplied
};

}  // namespace art
