#pragma once
// A texture (or a part of it, uvRect) stretched over the rectangle; plain colour without one.
#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"

namespace engine {

class RawImage : public Graphic {
public:
    static void Reflect(TypeBuilder<RawImage>& t);

    const Texture* texture = nullptr;
    Vec4 uvRect{0.f, 0.f, 1.f, 1.f};  // x, y, width, height in texture coordinates

    void Populate(const RectTransform& rt, const UiRect& rect, Color multiply, std::vector<Quad2D>& out) override;
};

}  // namespace engine
