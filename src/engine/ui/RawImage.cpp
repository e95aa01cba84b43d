/*
 * Draws a single quad over the rectangle, tinted by both its own colour and the caller's.
 */
#include "engine/ui/RawImage.h"

#include "engine/ui/RectTransform.h"

namespace engine {

void RawImage::Reflect(TypeBuilder<RawImage>& t) {
    t.Base<Graphic>().Field("texture", &RawImage::texture).Field("uvRect", &RawImage::uvRect);
}

void RawImage::Populate(const RectTransform&, const UiRect& r, Color multiply, std::vector<Quad2D>& out) {
    Vec2 uvLo(uvRect.x, uvRect.y);
    // A uvRect of (0.5, 0, 0.5, 1) gives corners (0.5, 0) and (1, 1), the right half.
    Vec2 uvHi = uvLo + Vec2(uvRect.z, uvRect.w);
    EmitQuad(transform().localToWorldMatrix(), r.min, r.max(), uvLo, uvHi, color * multiply, texture,
             false, out);
}

}  // namespace engine
