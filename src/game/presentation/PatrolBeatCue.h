#pragma once
// Shows the beat of a patrolling monster on its track: the track glows green while it is the
// moment to cross it, that is while the monster has just passed the crossing point and is
// heading away from it, between m_safeFrom and m_safeTo from it (in the stage's units). It
// keeps its own colour the rest of the time and outside play. On the track's renderer object;
// the monster, the crossing (usually the start pad) and the track share one parent, and the
// track's long side is the way the monster paces.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"

namespace engine {
class MeshRenderer;
class Transform;
}  // namespace engine

class PatrolBeatCue : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<PatrolBeatCue>& t);

    engine::Transform* m_monster = nullptr;
    engine::Transform* m_crossing = nullptr;
    float m_safeFrom = 0.3f;
    float m_safeTo = 4.5f;
    engine::Color m_goColor{0.45f, 0.95f, 0.45f, 1.f};

    void Start() override;
    void LateUpdate() override;

    // Whether the track shows "go" this frame.
    bool Go() const { return m_go; }

private:
    engine::MeshRenderer* m_renderer = nullptr;
    engine::Color m_ownColor{1.f};
    float m_lastDistance = -1.f;
    bool m_go = false;
};
