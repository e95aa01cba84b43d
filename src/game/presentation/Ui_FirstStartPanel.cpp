/*
 * Switches the first stage's three hint objects as its steps advance, skipping any whose pointer
 * is null. TutMoving is the full reset, because it also puts the trigger zone back to its start;
 * the other switches leave that zone alone. uniqueInstance is set in Start, so it is null until
 * then.
 */
#include "presentation/Ui_FirstStartPanel.h"

#include "engine/core/GameObject.h"
#include "presentation/UiTut.h"

void Ui_FirstStartPanel::Reflect(engine::TypeBuilder<Ui_FirstStartPanel>& t) {
    t.Field("m_objTutMoving", &Ui_FirstStartPanel::m_objTutMoving)
        .Field("m_objTutTimeback", &Ui_FirstStartPanel::m_objTutTimeback)
        .Field("m_objGreat", &Ui_FirstStartPanel::m_objGreat)
        .Field("m_uiTut", &Ui_FirstStartPanel::m_uiTut)
        .Method("TutMoving", &Ui_FirstStartPanel::TutMoving)
        .Method("InactiveThisObj", &Ui_FirstStartPanel::InactiveThisObj)
        .Method("TutTimeBack", &Ui_FirstStartPanel::TutTimeBack);
}

void Ui_FirstStartPanel::Start() { uniqueInstance = this; }

void Ui_FirstStartPanel::OnDestroy() {
    // Only the panel that holds the pointer clears it, so a panel that has since taken over stays
    // reachable.
    if (uniqueInstance == this) uniqueInstance = nullptr;
}

void Ui_FirstStartPanel::TutMoving() {
    if (m_objTutMoving) m_objTutMoving->SetActive(true);
    if (m_objTutTimeback) m_objTutTimeback->SetActive(false);
    if (m_objGreat) m_objGreat->SetActive(false);
    if (m_uiTut) m_uiTut->ResetState();
}

void Ui_FirstStartPanel::InactiveThisObj() { gameObject().SetActive(false); }

void Ui_FirstStartPanel::Great(bool a_active) {
    if (m_objGreat) m_objGreat->SetActive(a_active);
    if (m_objTutMoving) m_objTutMoving->SetActive(false);
    if (m_objTutTimeback) m_objTutTimeback->SetActive(false);
}

// Unlike TutMoving and Great, this leaves m_objGreat as it was.
void Ui_FirstStartPanel::TutTimeBack() {
    if (m_objTutMoving) m_objTutMoving->SetActive(false);
    if (m_objTutTimeback) m_objTutTimeback->SetActive(true);
}
