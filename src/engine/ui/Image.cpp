/*
 * Turns a sprite and a laid-out rectangle into quads. Populate takes one of two paths: a sliced
 * sprite with a border becomes up to nine quads and returns early, and anything else becomes a
 * single quad, fitted to the sprite's proportions first and cut by the fill amount second. A
 * sliced image without a texture or border therefore draws like a simple one. Borders and the
 * native size are divided by PixelsPerUnit to reach canvas units.
 */
#include "engine/ui/Image.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void Image::Reflect(TypeBuilder<Image>& t) {
    t.Base<Graphic>()
        .Field("sprite", &Image::sprite)
        // Not "type": scene files and dumps name the component type with that key.
        .Field("imageType", &Image::type)
        .Field("preserveAspect", &Image::preserveAspect)
        .Field("fillCenter", &Image::fillCenter)
        .Field("fillMethod", &Image::fillMethod)
        .Field("fillOrigin", &Image::fillOrigin)
        .Field("fillAmount", &Image::fillAmount);
}

namespace {

// The sprite's rectangle in texture pixels and texture coordinates.
struct SpriteArea {
    Vec2 pixels{0.f};
    Vec2 uvLo{0.f}, uvHi{1.f};
    Vec2 texSize{1.f};
};

// A rectangle left at all zeros means the whole texture. In a 256x128 texture, the rectangle (64,
// 0) to (128, 32) gives 64x32 pixels and coordinates (0.25, 0) to (0.5, 0.25).
SpriteArea AreaOf(const Sprite& s) {
    SpriteArea a;
    Vec2 lo = s.rectMin, hi = s.rectMax;
    if (s.texture) a.texSize = Vec2(float(std::max(1, s.texture->width())), float(std::max(1, s.texture->height())));
    if (lo == Vec2(0.f) && hi == Vec2(0.f)) hi = s.texture ? a.texSize : Vec2(0.f);
    a.pixels = hi - lo;
    a.uvLo = lo / a.texSize;
    a.uvHi = hi / a.texSize;
    return a;
}

}  // namespace

// A sprite with 200 pixels per unit under a canvas reference of 100 gives 2, so 64 pixels span 32
// units. Unusable values give 1, which lets callers divide by the result.
float Image::PixelsPerUnit() const {
    float ref = 100.f;
    if (Canvas* c = gameObject().GetComponentInParent<Canvas>()) ref = c->referencePixelsPerUnit;
    float ppu = sprite ? sprite->pixelsPerUnit : 100.f;
    return ref > 0.f && ppu > 0.f ? ppu / ref : 1.f;
}

void Image::SetNativeSize() {
    RectTransform* rt = rectTransform();
    if (!sprite || !rt) return;
    Vec2 size = AreaOf(*sprite).pixels / PixelsPerUnit();
    // With both anchors equal the rectangle does not stretch with its parent, so the size delta is
    // its whole size.
    rt->SetAnchors(rt->anchorMin(), rt->anchorMin());
    rt->SetSizeDelta(size);
}

void Image::Populate(const RectTransform& rt, const UiRect& r, Color multiply, std::vector<Quad2D>& out) {
    const Mat4& m = transform().localToWorldMatrix();
    Color c = color * multiply;
    // Without a picture the image is a plain colour over the same rectangle.
    const Texture* tex = sprite ? sprite->texture : nullptr;
    // The default area has zero pixels, which skips the aspect fit below and lets the colour cover
    // the whole rectangle.
    SpriteArea a = tex ? AreaOf(*sprite) : SpriteArea{};

    if (type == Type::Sliced && tex && sprite->border != Vec4(0.f)) {
        float ppu = PixelsPerUnit();
        // left, bottom, right, top in local units; shrunk evenly when the rectangle is too small.
        Vec4 b = sprite->border / ppu;
        for (int axis = 0; axis < 2; ++axis) {
            float sum = b[axis] + b[axis + 2];
            // Borders of 30 and 30 in a width of 40 get k = 40 / 60, so each shrinks to 20 and the
            // middle column vanishes.
            if (sum > r.size[axis] && sum > 0.f) {
                float k = r.size[axis] / sum;
                b[axis] *= k;
                b[axis + 2] *= k;
            }
        }
        float xs[4] = {r.xMin(), r.xMin() + b.x, r.xMax() - b.z, r.xMax()};
        float ys[4] = {r.yMin(), r.yMin() + b.y, r.yMax() - b.w, r.yMax()};
        // Taken from the unshrunk border, so squeezed corners still show their full part of the
        // picture.
        Vec4 ub = sprite->border / Vec4(a.texSize, a.texSize);
        float us[4] = {a.uvLo.x, a.uvLo.x + ub.x, a.uvHi.x - ub.z, a.uvHi.x};
        float vs[4] = {a.uvLo.y, a.uvLo.y + ub.y, a.uvHi.y - ub.w, a.uvHi.y};
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x) {
                if (x == 1 && y == 1 && !fillCenter) continue;
                EmitQuad(m, Vec2(xs[x], ys[y]), Vec2(xs[x + 1], ys[y + 1]), Vec2(us[x], vs[y]),
                         Vec2(us[x + 1], vs[y + 1]), c, tex, false, out);
            }
        return;
    }

    Vec2 lo = r.min, hi = r.max();
    if (preserveAspect && a.pixels.x > 0.f && a.pixels.y > 0.f && r.size.y > 0.f) {
        float spriteRatio = a.pixels.x / a.pixels.y;
        float rectRatio = r.size.x / r.size.y;
        Vec2 pivot = rt.pivot();
        // A rectangle wider than the sprite keeps its height: a square sprite in 200x100 gets w =
        // 100, and a pivot of 0.5 moves the left edge by 50.
        if (rectRatio > spriteRatio) {
            float w = r.size.y * spriteRatio;
            lo.x += (r.size.x - w) * pivot.x;
            hi.x = lo.x + w;
        } else {
            float h = r.size.x / spriteRatio;
            lo.y += (r.size.y - h) * pivot.y;
            hi.y = lo.y + h;
        }
    }
    Vec2 uvLo = a.uvLo, uvHi = a.uvHi;
    // Runs after the aspect fit, so the fraction applies to the fitted picture. Position and
    // texture range are cut alike, which reveals the picture instead of squashing it: 0.25 of a
    // length of 100 shows 25 units and a quarter of the texture range.
    if (type == Type::Filled) {
        float f = Clamp01(fillAmount);
        int axis = fillMethod == FillMethod::Horizontal ? 0 : 1;
        float len = hi[axis] - lo[axis], ulen = uvHi[axis] - uvLo[axis];
        if (fillOrigin == 0) {
            hi[axis] = lo[axis] + len * f;
            uvHi[axis] = uvLo[axis] + ulen * f;
        } else {
            lo[axis] = hi[axis] - len * f;
            uvLo[axis] = uvHi[axis] - ulen * f;
        }
    }
    EmitQuad(m, lo, hi, uvLo, uvHi, c, tex, false, out);
}

}  // namespace engine
