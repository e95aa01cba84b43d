/*
 * Draws a particle system as flat interface quads. While enabled, the component holds the
 * ParticleSystem found on its own object and marks it as drawn by the interface; disabling
 * reverses both. Populate then converts each visible particle into one rotated square.
 */
#include "engine/ui/UiParticles.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void UiParticles::Reflect(TypeBuilder<UiParticles>& t) { t.Base<Graphic>(); }

void UiParticles::OnEnable() {
    system_ = gameObject().GetComponent<ParticleSystem>();
    if (system_) system_->SetDrawnByInterface(true);
}

void UiParticles::OnDisable() {
    if (system_) system_->SetDrawnByInterface(false);
    system_ = nullptr;
}

void UiParticles::Populate(const RectTransform&, const UiRect&, Color multiply, std::vector<Quad2D>& out) {
    if (!system_ || system_->particleCount() == 0) return;
    const Material* mat = system_->DrawMaterial(0);
    const Texture* tex = mat ? mat->GetTexture("_MainTex") : nullptr;
    // Graphic colour, inherited tint and material colour multiply together, then scale each
    // particle's own colour.
    Color tint = color * multiply;
    if (mat && mat->HasProperty("_Color")) tint *= mat->GetColor("_Color");
    // Interface objects are laid out in screen pixels: a world position is a screen point and
    // the object's scale turns particle sizes into pixels.
    const Mat4& m = transform().localToWorldMatrix();
    // Length of the matrix's first column, the object's x scale; a different y scale is ignored,
    // so particles stay square.
    const float scale = glm::length(Vec3(m[0]));
    for (const ParticleSystem::Particle& p : system_->particles()) {
        const Color c = system_->ColorOf(p) * tint;
        if (c.a <= 0.f) continue;
        const Vec2 centre = Vec2(system_->WorldPosition(p));
        // Size 8 at scale 2 gives a half extent of 8 pixels.
        const float half = system_->SizeOf(p) * 0.5f * scale;
        const float a = glm::radians(p.rotation);
        const Vec2 rx = Vec2(std::cos(a), std::sin(a)) * half;
        // Perpendicular to rx, so the corners below run around the square in order.
        const Vec2 ry = Vec2(-std::sin(a), std::cos(a)) * half;
        Quad2D q;
        q.corners[0] = centre - rx - ry;
        q.corners[1] = centre + rx - ry;
        q.corners[2] = centre + rx + ry;
        q.corners[3] = centre - rx + ry;
        q.color = c;
        q.texture = tex;
        out.push_back(q);
    }
}

}  // namespace engine
