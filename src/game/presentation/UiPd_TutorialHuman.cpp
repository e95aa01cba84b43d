/*
 * Sets the figure's sprite and, if it moves, starts an endless one-second tween that jumps back to
 * its start on each loop.
 */
#include "presentation/UiPd_TutorialHuman.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"

void UiPd_TutorialHuman::Reflect(engine::TypeBuilder<UiPd_TutorialHuman>& t) {
    t.Field("m_isMoving", &UiPd_TutorialHuman::m_isMoving)
        .Field("m_sptB", &UiPd_TutorialHuman::m_sptB)
        .Field("m_tfAlterEgo", &UiPd_TutorialHuman::m_tfAlterEgo)
        .Field("m_imgMine", &UiPd_TutorialHuman::m_imgMine);
}

void UiPd_TutorialHuman::Awake() { m_imgMine = GetComponent<engine::Image>(); }

void UiPd_TutorialHuman::Start() {
    if (m_imgMine) m_imgMine->sprite = m_sptB;
    // The marker's position is read once, so moving the marker later doesn't change the target.
    if (m_isMoving && m_tfAlterEgo)
        engine::DOMove(transform(), m_tfAlterEgo->position(), 1.f).SetLoops(-1, engine::LoopType::Restart);
}
