#pragma once
// A pressable widget: a click (press and release on it) while interactable fires onClick.
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class Button : public Selectable, public IPointerClickHandler {
public:
    static void Reflect(TypeBuilder<Button>& t);

    UiEvent<> onClick;

    void OnPointerClick(PointerEventData& e) override;
    // Fires onClick as a click would (nothing when the button cannot be pressed).
    void Press();
};

}  // namespace engine
