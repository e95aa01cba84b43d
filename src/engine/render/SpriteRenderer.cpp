/*
 * Works out a sprite's quad size from its rectangle and scale, and kills tweens that target the
 * renderer before the base class tears down.
 */
#include "engine/render/SpriteRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/tween/TweenManager.h"

namespace engine {

Vec2 SpriteRenderer::size() const {
    if (!sprite) return Vec2(0.f);
    Vec2 px = sprite->rectMax - sprite->rectMin;
    // A rectangle empty in either direction means the whole texture: 200 x 100 pixels at 100 per
    // unit give 2 x 1 units.
    if (px.x <= 0.f || px.y <= 0.f) {
        if (!sprite->texture) return Vec2(0.f);
        px = Vec2(float(sprite->texture->width()), float(sprite->texture->height()));
    }
    // A zero or negative scale falls back to 100, which keeps the division valid.
    float ppu = sprite->pixelsPerUnit > 0.f ? sprite->pixelsPerUnit : 100.f;
    return px / ppu;
}

void SpriteRenderer::OnDestroy() {
    if (auto* tweens = TweenManager::Find(gameObject().scene().world())) tweens->KillTarget(this, false);
    Renderer::OnDestroy();
}

void SpriteRenderer::Reflect(TypeBuilder<SpriteRenderer>& t) {
    t.Base<Renderer>()
        .Field("sprite", &SpriteRenderer::sprite)
        .Field("color", &SpriteRenderer::color)
        .Field("flipX", &SpriteRenderer::flipX)
        .Field("flipY", &SpriteRenderer::flipY);
}

}  // namespace engine
