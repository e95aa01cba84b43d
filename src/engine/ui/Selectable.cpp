/*
 * Tracks whether a widget is held and turns that, together with its interactable state, into a
 * tint on the target graphic. Pointer events and enabling refresh the tint at once, and LateUpdate
 * repeats it to catch changes that arrive without an event.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

namespace engine {

void Selectable::Reflect(TypeBuilder<Selectable>& t) {
    t.Field("interactable", &Selectable::interactable)
        .Field("transition", &Selectable::transition)
        .Field("targetGraphic", &Selectable::targetGraphic)
        .Field("normalColor", &Selectable::normalColor)
        .Field("pressedColor", &Selectable::pressedColor)
        .Field("disabledColor", &Selectable::disabledColor)
        .Field("colorMultiplier", &Selectable::colorMultiplier);
}

bool Selectable::IsInteractable() const {
    return interactable && CanvasGroup::Resolve(gameObject()).interactable;
}

void Selectable::Awake() {
    if (!targetGraphic) targetGraphic = gameObject().GetComponent<Graphic>();
}

void Selectable::OnEnable() { ApplyTint(); }

void Selectable::OnDisable() {
    // Clearing the press keeps a widget disabled while held from coming back pressed.
    pressed_ = false;
    if (targetGraphic && transition == Transition::ColorTint) targetGraphic->SetTint(Color(1.f));
}

void Selectable::OnPointerDown(PointerEventData&) {
    if (IsInteractable()) pressed_ = true;
    ApplyTint();
}

void Selectable::OnPointerUp(PointerEventData&) {
    // Cleared even when not interactable, so a widget switched off during a press does not stay
    // held.
    pressed_ = false;
    ApplyTint();
}

// After Update and the tweens, so a switch flipped by game code this frame shows this frame.
void Selectable::LateUpdate() { ApplyTint(); }

void Selectable::ApplyTint() {
    if (!targetGraphic || transition != Transition::ColorTint) return;
    // Disabled outranks pressed: a held widget that is switched off shows disabledColor, and
    // pressedColor again if switched on before release.
    Color c = !IsInteractable() ? disabledColor : pressed_ ? pressedColor : normalColor;
    targetGraphic->SetTint(c * colorMultiplier);
}

}  // namespace engine
