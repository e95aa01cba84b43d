#include "level/HideWhenSunk.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshRenderer.h"

void HideWhenSunk::Reflect(engine::TypeBuilder<HideWhenSunk>& t) {
    t.Field("m_hideAtY", &HideWhenSunk::m_hideAtY);
}

void HideWhenSunk::Start() {
    gameObject().GetComponentsInChildren(m_meshRdr, /*includeInactive=*/true);
    Apply();
}

// After the frame's tweens and resets have moved the door, before it is drawn.
void HideWhenSunk::LateUpdate() { Apply(); }

void HideWhenSunk::Apply() {
    const bool hide = transform().localPosition().y <= m_hideAtY;
    if (m_applied && hide == m_isHidden) return;
    m_applied = true;
    m_isHidden = hide;
    for (engine::MeshRenderer* r : m_meshRdr)
        if (r) r->SetEnabled(!hide);
}
