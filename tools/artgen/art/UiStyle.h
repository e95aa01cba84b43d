#pragma once
// The look shared by buttons, panels and lettering. Unless said otherwise the calls draw in
// the canvas's current frame.
#include "art/Canvas.h"
#include "art/Shape.h"

namespace art {

class UiStyle {
public:
    // A round button filling most of a unit frame: soft shadow, a darker lip below, a face
    // with a top-to-bottom gradient and a faint shine.
    static void discButton(Canvas& c, Rgba top, Rgba bottom, Rgba lip);
    // A pill of half size `half` centred on `centre`, same layers as the disc.
    static void pillButton(Canvas& c, Vec2 centre, Vec2 half, Rgba top, Rgba bottom, Rgba lip);
    // An icon shape with a slight darker drop below it, as it sits on a button face.
    static void icon(Canvas& c, const Shape& shape, Rgba colour, float drop);
    // Letters with an outline of `outline` width, a shadow below, and a fill.
    static void lettering(Canvas& c, const Shape& text, const Paint& fill, Rgba outlineColour, float outline,
                          float shadowDrop);
    // A rounded panel filling the canvas less `margin` pixels, for nine-slice stretching.
    static void panel(Canvas& c, float margin, float corner, Rgba top, Rgba bottom, Rgba rim, float rimWidth);
};

}  // namespace art
