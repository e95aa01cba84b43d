#pragma once
// Draws the particle system on the same object as part of the interface (in its canvas order),
// instead of in the 3D scene: smoke rings and sparkle bursts on panels. The system simulates as
// usual; its positions and sizes are in the object's interface units, and the particle
// material's "_MainTex" and "_Color" give the look.
#include "engine/ui/Graphic.h"

namespace engine {

class ParticleSystem;

class UiParticles : public Graphic {
public:
    static void Reflect(TypeBuilder<UiParticles>& t);

    UiParticles() { raycastTarget = false; }

    void OnEnable() override;
    void OnDisable() override;
    bool Raycast(Vec2, const UiRect&) const override { return false; }
    void Populate(const RectTransform& rt, const UiRect& rect, Color multiply, std::vector<Quad2D>& out) override;

private:
    ParticleSystem* system_ = nullptr;
};

}  // namespace engine
