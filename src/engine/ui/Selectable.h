#pragma once
// Base of widgets the player presses (buttons, sliders): the interactable switch and the colour
// tint of the target graphic for the normal, pressed and disabled looks.
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/PointerHandlers.h"

namespace engine {

class Graphic;

class Selectable : public Component, public IPointerDownHandler, public IPointerUpHandler {
public:
    enum class Transition { None, ColorTint };
    static void Reflect(TypeBuilder<Selectable>& t);

    bool interactable = true;
    Transition transition = Transition::ColorTint;
    Graphic* targetGraphic = nullptr;  // the own object's graphic when left empty
    Color normalColor{1.f};
    Color pressedColor{0.784f, 0.784f, 0.784f, 1.f};
    Color disabledColor{0.784f, 0.784f, 0.784f, 0.502f};
    float colorMultiplier = 1.f;

    // Its own switch and every canvas group above it allow interaction.
    bool IsInteractable() const;
    bool isPressed() const { return pressed_ && IsInteractable(); }

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

protected:
    // Brings the target graphic's tint in line with the current state.
    void ApplyTint();

private:
    bool pressed_ = false;
};

}  // namespace engine
