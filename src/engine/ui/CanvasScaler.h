#pragma once
// Scales a root canvas so the layout, authored for a reference resolution, fits any screen.
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

class CanvasScaler : public Component {
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
    static void Reflect(TypeBuilder<CanvasScaler>& t);

    ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
    Vec2 referenceResolution{1080.f, 1920.f};
    // 0 follows the width, 1 the height; in between blends them on a logarithmic scale.
    float matchWidthOrHeight = 0.f;
    float scaleFactor = 1.f;  // for ConstantPixelSize

    // Pixels per canvas unit on a screen of `screen` pixels.
    float ScaleFor(Vec2 screen) const;
};

}  // namespace engine
