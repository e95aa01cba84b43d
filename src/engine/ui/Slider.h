#pragma once
// A value between minValue and maxValue shown by a fill rectangle and a handle, set from code,
// tweens or by pressing and dragging along it.
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class RectTransform;

class Slider : public Selectable, public IDragHandler {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
    static void Reflect(TypeBuilder<Slider>& t);

    RectTransform* fillRect = nullptr;    // stretched from the start to the value
    RectTransform* handleRect = nullptr;  // placed at the value
    Direction direction = Direction::LeftToRight;
    float minValue = 0.f;
    float maxValue = 1.f;
    bool wholeNumbers = false;
    UiEvent<float> onValueChanged;

    // Always within minValue..maxValue (rounded with wholeNumbers).
    float value() const { return ClampValue(value_); }
    // Clamps; notifies onValueChanged only when the stored value changes.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;
    void SetNormalizedValue(float n);

    void OnPointerDown(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEnable() override;

private:
    float ClampValue(float v) const;
    void Set(float v, bool notify);
    void UpdateVisuals();
    void SetFromPointer(Vec2 screen);
    int axis() const { return direction == Direction::LeftToRight || direction == Direction::RightToLeft ? 0 : 1; }
    bool reversed() const { return direction == Direction::RightToLeft || direction == Direction::TopToBottom; }

    float value_ = 0.f;
};

}  // namespace engine
