/*
 * Maps a value to anchors and a pointer position back to a value. Code and pointer changes both
 * end in Set, which clamps, stores, redraws and then notifies. The visuals work on a 0 to 1
 * fraction along one axis, mirrored for the reversed directions.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/RectTransform.h"

namespace engine {

void Slider::Reflect(TypeBuilder<Slider>& t) {
    t.Base<Selectable>()
        .Field("fillRect", &Slider::fillRect)
        .Field("handleRect", &Slider::handleRect)
        .Field("direction", &Slider::direction)
        .Field("minValue", &Slider::minValue)
        .Field("maxValue", &Slider::maxValue)
        .Field("wholeNumbers", &Slider::wholeNumbers)
        .Field("value", &Slider::value_)
        .Field("onValueChanged", &Slider::onValueChanged);
}

float Slider::ClampValue(float v) const {
    // std::clamp needs ordered bounds, and minValue may be the larger one.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    return wholeNumbers ? std::round(v) : v;
}

void Slider::Set(float v, bool notify) {
    float c = ClampValue(v);
    bool changed = c != value_;
    // Stored before the event fires, so a listener that reads value() gets the new one.
    value_ = c;
    UpdateVisuals();
    if (changed && notify) onValueChanged.Invoke(c);
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

float Slider::normalizedValue() const {
    // An empty range has no fraction to compute, so it counts as the start.
    if (minValue == maxValue) return 0.f;
    return InverseLerp(minValue, maxValue, value());
}

// For a range of 10 to 20, 0.25 gives 12.5, which wholeNumbers then rounds to 13.
void Slider::SetNormalizedValue(float n) { SetValue(minValue + (maxValue - minValue) * Clamp01(n)); }

void Slider::UpdateVisuals() {
    const int a = axis();
    const float n = normalizedValue();
    if (fillRect) {
        Vec2 lo(0.f), hi(1.f);
        // At n = 0.3 the fill spans 0 to 0.3, or 0.7 to 1 when reversed.
        if (reversed()) lo[a] = 1.f - n;
        else hi[a] = n;
        fillRect->SetAnchors(lo, hi);
    }
    if (handleRect) {
        Vec2 lo(0.f), hi(1.f);
        lo[a] = hi[a] = reversed() ? 1.f - n : n;
        handleRect->SetAnchors(lo, hi);
    }
}

void Slider::SetFromPointer(Vec2 screen) {
    // The area the handle (or else the fill) moves in is the parent of that rectangle.
    RectTransform* area = handleRect ? handleRect->parentRect() : fillRect ? fillRect->parentRect() : nullptr;
    if (!area) return;
    UiRect r = area->rect();
    const int a = axis();
    if (r.size[a] <= 0.f) return;
    // In an area 200 wide starting at -100, a local x of 50 gives 0.75, or 0.25 when reversed.
    float n = Clamp01((area->ScreenToLocal(screen)[a] - r.min[a]) / r.size[a]);
    SetNormalizedValue(reversed() ? 1.f - n : n);
}

void Slider::OnPointerDown(PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (IsInteractable()) SetFromPointer(e.position);
}

void Slider::OnDrag(PointerEventData& e) {
    if (IsInteractable()) SetFromPointer(e.position);
}

void Slider::OnEnable() {
    Selectable::OnEnable();
    // Written directly rather than through Set, so enabling does not fire onValueChanged.
    value_ = ClampValue(value_);  // a scene value outside the range is pulled in
    UpdateVisuals();
}

}  // namespace engine
