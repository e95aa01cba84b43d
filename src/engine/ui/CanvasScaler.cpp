/*
 * Turns a screen size into pixels per canvas unit, either as a fixed factor or from the ratios to
 * the reference resolution.
 */
#include "engine/ui/CanvasScaler.h"

#include <cmath>

namespace engine {

void CanvasScaler::Reflect(TypeBuilder<CanvasScaler>& t) {
    t.Field("uiScaleMode", &CanvasScaler::uiScaleMode)
        .Field("referenceResolution", &CanvasScaler::referenceResolution)
        .Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight)
        .Field("scaleFactor", &CanvasScaler::scaleFactor);
}

float CanvasScaler::ScaleFor(Vec2 screen) const {
    if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor;
    // The logarithms below need positive ratios, so a degenerate size gives 1.
    if (referenceResolution.x <= 0.f || referenceResolution.y <= 0.f || screen.x <= 0.f || screen.y <= 0.f)
        return 1.f;
    // Blending in log space makes a 2x wider and 2x shorter screen average to 1, not 1.25.
    float logW = std::log2(screen.x / referenceResolution.x);
    float logH = std::log2(screen.y / referenceResolution.y);
    float m = Clamp01(matchWidthOrHeight);
    // A 2160x1920 screen against 1080x1920 has logW 1 and logH 0, so a match of 0.5 gives about
    // 1.41.
    return std::exp2(logW + (logH - logW) * m);
}

}  // namespace engine
