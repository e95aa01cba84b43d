/*
 * Sends pointer clicks and direct Press calls through one check before onClick is invoked, so both
 * obey the same rules.
 */
#include "engine/ui/Button.h"

namespace engine {

void Button::Reflect(TypeBuilder<Button>& t) {
    t.Base<Selectable>().Field("onClick", &Button::onClick).Method("Press", &Button::Press);
}

void Button::OnPointerClick(PointerEventData&) { Press(); }

void Button::Press() {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    onClick.Invoke();
}

}  // namespace engine
