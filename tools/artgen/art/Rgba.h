#pragma once
// A colour with straight (not premultiplied) alpha, channels 0..1 in sRGB as the picture stores them.
#include <cstdint>

namespace art {

struct Rgba {
    float r = 0.f, g = 0.f, b = 0.f, a = 1.f;

    constexpr Rgba() = default;
    constexpr Rgba(float r_, float g_, float b_, float a_ = 1.f) : r(r_), g(g_), b(b_), a(a_) {}

    // 0xRRGGBB, fully opaque.
    static constexpr Rgba hex(std::uint32_t rgb, float alpha = 1.f) {
        return {((rgb >> 16) & 0xFF) / 255.f, ((rgb >> 8) & 0xFF) / 255.f, (rgb & 0xFF) / 255.f, alpha};
    }
    constexpr Rgba withAlpha(float alpha) const { return {r, g, b, alpha}; }
    // Towards `o` by t (0 keeps this colour).
    constexpr Rgba mix(Rgba o, float t) const {
        return {r + (o.r - r) * t, g + (o.g - g) * t, b + (o.b - b) * t, a + (o.a - a) * t};
    }
    constexpr Rgba darker(float t) const { return mix(Rgba{0.f, 0.f, 0.f, a}, t); }
    constexpr Rgba lighter(float t) const { return mix(Rgba{1.f, 1.f, 1.f, a}, t); }
};

}  // namespace art
