/*
 * Gives drawable widgets a common hit test and a common way to append quads. Raycast brings the
 * screen point into local space, while EmitQuad takes local corners to the screen, so moved or
 * rotated objects work in both directions.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void Graphic::Reflect(TypeBuilder<Graphic>& t) {
    t.Field("color", &Graphic::color).Field("raycastTarget", &Graphic::raycastTarget);
}

RectTransform* Graphic::rectTransform() const { return gameObject().GetComponent<RectTransform>(); }

bool Graphic::Raycast(Vec2 screen, const UiRect& rect) const {
    return rect.Contains(RectTransform::ScreenToLocal(transform(), screen));
}

void Graphic::EmitQuad(const Mat4& m, Vec2 lo, Vec2 hi, Vec2 uvLo, Vec2 uvHi, Color c,
                       const Texture* texture, bool alphaTexture, std::vector<Quad2D>& out) {
    // Empty, inverted or fully transparent quads are dropped here, so callers can pass zero-width
    // pieces without checking.
    if (hi.x <= lo.x || hi.y <= lo.y || c.a <= 0.f) return;
    Quad2D q;
    q.corners[0] = Vec2(m * Vec4(lo.x, lo.y, 0.f, 1.f));
    q.corners[1] = Vec2(m * Vec4(hi.x, lo.y, 0.f, 1.f));
    q.corners[2] = Vec2(m * Vec4(hi.x, hi.y, 0.f, 1.f));
    q.corners[3] = Vec2(m * Vec4(lo.x, hi.y, 0.f, 1.f));
    q.uvMin = uvLo;
    q.uvMax = uvHi;
    q.color = c;
    q.texture = texture;
    q.alphaTexture = alphaTexture;
    out.push_back(q);
}

}  // namespace engine
