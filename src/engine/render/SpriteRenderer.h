#pragma once
// A sprite drawn as a textured quad in the world, on the object's XY plane (facing -Z), sized by
// the sprite's pixels per unit and placed by its pivot.
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

namespace engine {

class SpriteRenderer : public Renderer {
public:
    SpriteRenderer() : Renderer(Kind::Sprite) {}

    Sprite* sprite = nullptr;
    Color color{1.f};  // multiplied with the sprite's pixels
    bool flipX = false;
    bool flipY = false;

    // Size of the drawn quad in local units (zero without a sprite).
    Vec2 size() const;

    void OnDestroy() override;
    static void Reflect(TypeBuilder<SpriteRenderer>& t);
};

}  // namespace engine
