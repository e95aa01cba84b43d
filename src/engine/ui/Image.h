#pragma once
// A sprite (or a plain colour when it has none) stretched over the rect transform's rectangle.
#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"

namespace engine {

class Image : public Graphic {
public:
    enum class Type { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical };
    static void Reflect(TypeBuilder<Image>& t);

    Sprite* sprite = nullptr;
    Type type = Type::Simple;
    // Simple and filled images keep the sprite's proportions inside the rectangle, placed by
    // the pivot.
    bool preserveAspect = false;
    bool fillCenter = true;  // sliced: draw the middle part
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;      // horizontal: 0 left, 1 right; vertical: 0 bottom, 1 top
    float fillAmount = 1.f;  // 0..1 of the rectangle shown, from the origin

    // Sizes the rect transform to the sprite's pixels (in canvas units).
    void SetNativeSize();

    void Populate(const RectTransform& rt, const UiRect& rect, Color multiply, std::vector<Quad2D>& out) override;

private:
    float PixelsPerUnit() const;  // sprite pixels per canvas unit
};

}  // namespace engine
