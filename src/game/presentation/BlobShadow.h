#pragma once
// A soft contact shadow: keeps a flat shadow picture (m_tfShadow, a child with a renderer) on
// the ground right under its object, smaller and fainter the higher the object is, and hidden
// when there is no ground within m_maxHeight (over a gap, while falling). The ground is
// whatever solid collider a ray straight down meets first, on m_groundMask's layers (empty:
// every layer but the object's own). For the character, enemies and anything else that moves
// over the stage; put it on the moving object, with the shadow picture as its child.
#include "engine/core/Component.h"
#include "engine/core/Layers.h"
#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"

namespace engine {
class Renderer;
class Transform;
}  // namespace engine

class BlobShadow : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<BlobShadow>& t);

    engine::Transform* m_tfShadow = nullptr;
    engine::LayerMask m_groundMask;
    float m_size = 1.6f;       // diameter on the ground, in the object's units
    float m_maxHeight = 6.f;   // height above the ground at which it has faded out
    float m_alpha = 0.45f;     // darkness when the object stands on the ground
    float m_lift = 0.02f;      // above the ground, so the floor never covers it

    void Start() override;
    void LateUpdate() override;

    // Height of the object above the ground found in the last update; negative: none found.
    float groundDistance() const { return m_groundDistance; }

private:
    engine::Renderer* m_rdrShadow = nullptr;
    engine::Color m_baseColor{1.f};
    float m_shownAlpha = -1.f;
    float m_groundDistance = -1.f;
};
