/*
 * Runs the popup as a chain of tweens, each step started by the completion of the one before: the
 * card grows, then the arrow and the OK button start together. CloseTutorial shrinks this object
 * and, once that ends, gives control to the game through InGameManager. m_closing lets one close
 * through per enable.
 */
#include "presentation/UiPd_TutorialButton.h"

#include "common/eGameState.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "flow/InGameManager.h"

void UiPd_TutorialButton::Reflect(engine::TypeBuilder<UiPd_TutorialButton>& t) {
    t.Field("m_buttonOk", &UiPd_TutorialButton::m_buttonOk)
        .Field("m_tfTutorial", &UiPd_TutorialButton::m_tfTutorial)
        .Field("m_tfarrow", &UiPd_TutorialButton::m_tfarrow)
        .Field("m_moveY", &UiPd_TutorialButton::m_moveY)
        .Field("m_objParent", &UiPd_TutorialButton::m_objParent)
        .Method("CloseTutorial", &UiPd_TutorialButton::CloseTutorial);
}

void UiPd_TutorialButton::OnEnable() {
    m_closing = false;
    engine::Transform* okTf = m_buttonOk ? &m_buttonOk->transform() : nullptr;
    if (okTf) okTf->SetLocalScale(engine::Vec3(0.f));
    if (!m_tfTutorial) return;
    m_tfTutorial->SetLocalScale(engine::Vec3(0.f));
    engine::DOScale(*m_tfTutorial, 1.f, 0.35f).OnComplete([this, okTf] {
        // Loops without end between the arrow's present local y and m_moveY, 0.25 s each way.
        if (m_tfarrow) engine::DOLocalMoveY(*m_tfarrow, m_moveY, 0.25f).SetLoops(-1, engine::LoopType::Yoyo);
        // The OK button follows the card at once: a player who has read it can go on.
        if (okTf) engine::DOScale(*okTf, 1.f, kOkPopSeconds);
    });
}

void UiPd_TutorialButton::Start() {
    // Added here and not in OnEnable, so showing the popup again does not add a second listener.
    if (m_buttonOk) m_buttonOk->onClick.AddListener([this] { CloseTutorial(); });
}

void UiPd_TutorialButton::CloseTutorial() {
    if (m_closing) return;
    m_closing = true;
    engine::DOScale(transform(), 0.f, 0.35f).OnComplete([this] {
        InGameManager* game = InGameManager::uniqueInstance;
        if (game) game->SetTouchToStart(true);
        if (m_objParent) m_objParent->SetActive(false);
        if (game) game->m_curGameState = eGameState::Start;
    });
}
