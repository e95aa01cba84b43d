#pragma once
// Screen-space quads drawn after the 3D scene and its image effects: the interface module
// fills them, the renderer draws them in order (back to front).
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Texture;

struct Quad2D {
    Vec2 corners[4];               // screen pixels, origin bottom left: bl, br, tr, tl
    Vec2 uvMin{0.f}, uvMax{1.f};   // texture coordinates of bl and tr
    Color color{1.f};              // multiplied with the texture
    const Texture* texture = nullptr;  // nullptr: plain colour
    bool alphaTexture = false;     // texture holds coverage in alpha (glyphs)
    // Optional clip rectangle in screen pixels (min.x, min.y, max.x, max.y); disabled when min > max.
    Vec4 clip{1.f, 1.f, 0.f, 0.f};
};

// Something that contributes screen-space quads every rendered frame.
class OverlaySource {
public:
    virtual ~OverlaySource() = default;
    virtual void CollectOverlay(std::vector<Quad2D>& out) = 0;
    virtual int overlayOrder() const { return 0; }  // lower draws first
};

}  // namespace engine
