#pragma once
// Hides a door's meshes while it lies sunk in the floor. An open door rests with its top flush
// with the floor; drawn there it is a coloured strip across the path that reads as a hazard,
// so below m_hideAtY (its local height) it is not drawn at all. Its collider and effects are
// left alone: the door still sinks, rises and blocks exactly as before.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace engine {
class MeshRenderer;
}

class HideWhenSunk : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<HideWhenSunk>& t);

    float m_hideAtY = -1.1f;

    void Start() override;
    void LateUpdate() override;

    // True while the meshes are hidden.
    bool IsHidden() const { return m_isHidden; }

private:
    void Apply();

    std::vector<engine::MeshRenderer*> m_meshRdr;
    bool m_isHidden = false;
    bool m_applied = false;
};
