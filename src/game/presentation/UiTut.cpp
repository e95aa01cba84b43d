/*
 * Takes the first stage's lesson through its steps, with m_uiType as the state. In TutMoving the
 * player's touch starts CorGreat, which drops the first wall; ShowRewindStep follows from
 * LateUpdate or from the end of CorGreat's 2 s wait, whichever comes first. In TutTimeBack,
 * ClearTimebackTut runs CorGreat again for the second wall and m_objTutUi. Default and Great
 * instead tween the object's own scale.
 */
#include "presentation/UiTut.h"

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/physics/Collider.h"
#include "engine/tween/Tween.h"
#include "player/PlayerManager.h"
#include "presentation/Ui_FirstStartPanel.h"

void UiTut::Reflect(engine::TypeBuilder<UiTut>& t) {
    engine::TypeRegistry::Get().RegisterEnum<eUiTut>({"Default", "Great", "TutMoving", "TutTimeBack", "None"});
    t.Field("m_uiType", &UiTut::m_uiType)
        .Field("m_tutComplete", &UiTut::m_tutComplete)
        .Field("m_isTimebackTutOn", &UiTut::m_isTimebackTutOn)
        .Field("m_objWall", &UiTut::m_objWall)
        .Field("m_objWall2", &UiTut::m_objWall2)
        .Field("m_objTutUi", &UiTut::m_objTutUi)
        .Method("ResetState", &UiTut::ResetState)
        .Method("ClearTimebackTut", &UiTut::ClearTimebackTut)
        .RoutineMethod("CorGreat", &UiTut::CorGreat);
}

UiTut::UiTut() : m_delayTimeGreat(2.f) {}

void UiTut::OnEnable() {
    engine::Transform& tf = transform();
    switch (m_uiType) {
    case eUiTut::Default:
        engine::DOScale(tf, 1.1f, 0.25f).SetLoops(-1, engine::LoopType::Yoyo);
        break;
    case eUiTut::Great: {
        // Pops up from nothing (the tween starts at once), overshoots and settles.
        tf.SetLocalScale(engine::Vec3(0.f));
        engine::DOSequence().Append(engine::DOScale(tf, 1.8f, 0.2f)).Append(engine::DOScale(tf, 1.f, 0.07f));
        break;
    }
    default:
        break;
    }
}

// The Default pulse loops without end, so it has to be killed here.
void UiTut::OnDisable() { engine::DOKill(transform(), false); }

void UiTut::OnTriggerEnter(engine::Collider& other) {
    if (other.gameObject().layer() != engine::LayerFromName("Player")) return;
    // Entering the zone again while the acknowledgement shows must not start a second CorGreat.
    if (m_uiType != eUiTut::TutMoving || m_tutComplete) return;
    m_tutComplete = true;
    StartCoroutine("CorGreat");
}

void UiTut::ResetState() {
    // Comes first: a CorGreat still waiting would wake after the reset, find TutMoving and open
    // the rewind step with the zone not yet reached.
    StopAllCoroutines();
    m_uiType = eUiTut::TutMoving;
    m_tutComplete = false;
    m_isTimebackTutOn = false;
    if (m_objTutUi) m_objTutUi->SetActive(false);
    if (m_objWall) m_objWall->SetActive(true);
    if (m_objWall2) m_objWall2->SetActive(true);
}

void UiTut::LateUpdate() {
    // Once the zone is reached, the rewind lesson starts the moment the rewind arms (after the
    // frame's routines, where the arming happens, so the hint shows on that very frame): a
    // player who lets go while "GREAT!" still shows has made the rewind the lesson asks for.
    if (m_uiType != eUiTut::TutMoving || !m_tutComplete || m_isTimebackTutOn) return;
    const PlayerManager* player = PlayerManager::uniqueInstance;
    if (!player || !player->m_alterEgoCanMove) return;
    // ShowRewindStep changes m_uiType, so a CorGreat left waiting would wake in the TutTimeBack
    // branch and show m_objTutUi before any rewind was made.
    StopCoroutine("CorGreat");
    ShowRewindStep();
}

void UiTut::ShowRewindStep() {
    m_isTimebackTutOn = true;
    if (Ui_FirstStartPanel* panel = Ui_FirstStartPanel::uniqueInstance) {
        panel->Great(false);
        panel->TutTimeBack();
    }
    m_uiType = eUiTut::TutTimeBack;
}

void UiTut::ClearTimebackTut() {
    ++m_timebackClearCount;
    StartCoroutine("CorGreat");
}

engine::Routine UiTut::CorGreat() {
    Ui_FirstStartPanel* panel = Ui_FirstStartPanel::uniqueInstance;
    if (panel) panel->Great(true);
    if (m_uiType == eUiTut::TutTimeBack) {
        if (m_objWall2) m_objWall2->SetActive(false);
    } else if (m_uiType == eUiTut::TutMoving) {
        if (m_objWall) m_objWall->SetActive(false);
    }

    co_await m_delayTimeGreat;

    // Looked up again, since the panel may have changed or gone during the wait. m_uiType is
    // likewise read afresh below.
    panel = Ui_FirstStartPanel::uniqueInstance;
    if (m_uiType == eUiTut::TutTimeBack) {
        if (panel) panel->Great(false);
        if (m_objTutUi) m_objTutUi->SetActive(true);
    } else if (m_uiType == eUiTut::TutMoving) {
        ShowRewindStep();
    }
}
