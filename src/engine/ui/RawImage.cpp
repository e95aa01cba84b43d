/*
 * Draws a texture region as one quad and prepares a self-updating texture when that quad's bounds
 * overlap the screen.
 */
#include "engine/ui/RawImage.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void RawImage::Reflect(TypeBuilder<RawImage>& t) {
    t.Base<Graphic>().Field("texture", &RawImage::texture).Field("uvRect", &RawImage::uvRect);
}

void RawImage::Populate(const RectTransform&, const UiRect& r, Color multiply, std::vector<Quad2D>& out) {
    Vec2 uvLo(uvRect.x, uvRect.y);
    // A uvRect of (0.5, 0, 0.5, 1) gives corners (0.5, 0) and (1, 1), the right half.
    Vec2 uvHi = uvLo + Vec2(uvRect.z, uvRect.w);
    const std::size_t before = out.size();
    EmitQuad(transform().localToWorldMatrix(), r.min, r.max(), uvLo, uvHi, color * multiply, texture, false, out);
    // If no quad was added, out.back() would be another graphic's quad or not exist.
    if (out.size() == before || !texture || !texture->source) return;
    // A picture that feeds itself (a video) is brought up to date only when it shows.
    const Quad2D& q = out.back();
    // All four corners are needed because a rotated quad's extremes can be at any of them.
    float x0 = q.corners[0].x, x1 = x0, y0 = q.corners[0].y, y1 = y0;
    for (const Vec2& p : q.corners) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    const Input& in = gameObject().scene().world().input;
    if (x1 <= 0.f || y1 <= 0.f || x0 >= float(in.screenWidth) || y0 >= float(in.screenHeight)) return;
    texture->PrepareForDraw();
}

}  // namespace engine
