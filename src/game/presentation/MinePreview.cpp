/*
 * Sets the preview active exactly when the ball's own active flag is off, at Start and in
 * LateUpdate, touching it only on a change.
 */
#include "presentation/MinePreview.h"

#include "engine/core/GameObject.h"

void MinePreview::Reflect(engine::TypeBuilder<MinePreview>& t) {
    t.Field("m_ball", &MinePreview::m_ball).Field("m_preview", &MinePreview::m_preview);
}

void MinePreview::Start() { Sync(); }

void MinePreview::LateUpdate() { Sync(); }

void MinePreview::Sync() {
    if (!m_ball || !m_preview) return;
    const bool show = !m_ball->activeSelf();
    if (m_preview->activeSelf() != show) m_preview->SetActive(show);
}
