#pragma once
// Base of everything an interface draws (images, raw images, texts): a colour, whether it
// catches the pointer, and the screen-space quads it contributes.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/Overlay2D.h"
#include "engine/ui/UiRect.h"

namespace engine {

class RectTransform;
class Texture;

class Graphic : public Component {
public:
    Graphic() { MarkInterfaceNode(); }
    static void Reflect(TypeBuilder<Graphic>& t);

    Color color{1.f};
    bool raycastTarget = true;

    // A second colour multiplied on top, owned by selectables for their pressed and disabled
    // looks, so the authored colour is never overwritten.
    Color tint() const { return tint_; }
    void SetTint(Color c) { tint_ = c; }

    RectTransform* rectTransform() const;
    // True when the screen point lies on this graphic, whose rectangle is `rect` (its rect
    // transform's, already laid out).
    virtual bool Raycast(Vec2 screen, const UiRect& rect) const;
    // Appends this graphic's quads for its laid-out rectangle. `multiply` is the tint and the
    // canvas-group alpha.
    virtual void Populate(const RectTransform& rt, const UiRect& rect, Color multiply, std::vector<Quad2D>& out) = 0;


protected:
    // One quad for the local rectangle lo..hi of `rt` with texture coordinates uvLo..uvHi.
    static void EmitQuad(const Mat4& toScreen, Vec2 lo, Vec2 hi, Vec2 uvLo, Vec2 uvHi, Color c,
                         const Texture* texture, bool alphaTexture, std::vector<Quad2D>& out);

private:
    Color tint_{1.f};
};

}  // namespace engine
