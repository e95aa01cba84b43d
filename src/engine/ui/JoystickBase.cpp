/*
 * Turns a press and drag into a two-axis input and moves the handle to match. Start must run
 * first, since it finds the canvas that OnDrag depends on. OnPointerDown forwards to OnDrag, so
 * the stick responds before the pointer moves. OnDrag stores the raw offset in input, and
 * FormatInput and HandleInput then rewrite that same field before the handle is placed. Horizontal
 * and Vertical read it, snapped if asked, and OnPointerUp zeroes it.
 */
#include "engine/ui/JoystickBase.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/platform/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void JoystickBase::Reflect(TypeBuilder<JoystickBase>& t) {
    t.Field("handleRange", &JoystickBase::handleRange)
        .Field("deadZone", &JoystickBase::deadZone)
        .Field("axisOptions", &JoystickBase::axisOptions)
        .Field("snapX", &JoystickBase::snapX)
        .Field("snapY", &JoystickBase::snapY)
        .Field("followPointer", &JoystickBase::followPointer)
        .Field("background", &JoystickBase::background)
        .Field("handle", &JoystickBase::handle);
}

float JoystickBase::Horizontal() const { return snapX ? SnapFloat(input.x, AxisOptions::Horizontal) : input.x; }
float JoystickBase::Vertical() const { return snapY ? SnapFloat(input.y, AxisOptions::Vertical) : input.y; }

void JoystickBase::SetHandleRange(float v) { handleRange = std::abs(v); }
void JoystickBase::SetDeadZone(float v) { deadZone = std::abs(v); }

void JoystickBase::Start() {
    // Values set directly on the fields bypass the setters, so their signs are dropped here.
    SetHandleRange(handleRange);
    SetDeadZone(deadZone);
    baseRect = gameObject().GetComponent<RectTransform>();
    canvas = gameObject().GetComponentInParent<Canvas>();
    if (!canvas) log::Error("The Joystick is not placed inside a canvas");
    const Vec2 centre(0.5f);
    if (background) background->SetPivot(centre);
    if (handle) {
        handle->SetAnchors(centre, centre);
        handle->SetPivot(centre);
        handle->SetAnchoredPosition(Vec2(0.f));
    }
}

void JoystickBase::OnPointerDown(PointerEventData& e) {
    // The background moves before OnDrag runs, because the offset is measured from its centre.
    if (followPointer && background && canvas) background->SetAnchoredPosition(ScreenPointToAnchoredPosition(e.position));
    OnDrag(e);
}

void JoystickBase::OnDrag(PointerEventData& e) {
    // Without a canvas there is no scale to measure the drag against.
    if (!canvas || !background || !handle) return;
    cam = canvas->worldCamera();
    Vec2 centre(background->position());  // overlay canvases: world units are screen pixels
    Vec2 radius = background->sizeDelta() * 0.5f;
    float scale = canvas->scaleFactor();
    if (radius.x <= 0.f || radius.y <= 0.f || scale <= 0.f) return;
    // The radius is in canvas units and the offset in pixels. A background 200 wide at scale 2 has
    // a radius of 200 pixels, so a pointer 100 pixels to the right gives 0.5.
    input = (e.position - centre) / (radius * scale);
    // The locked axis is cleared before the magnitude is taken, so movement along it counts
    // towards neither the dead zone nor the limit.
    FormatInput();
    float magnitude = std::sqrt(input.x * input.x + input.y * input.y);
    Vec2 normalised = magnitude > 0.f ? input / magnitude : Vec2(0.f);
    HandleInput(magnitude, normalised, radius, cam);
    handle->SetAnchoredPosition(input * radius * handleRange);
}

void JoystickBase::OnPointerUp(PointerEventData&) {
    input = Vec2(0.f);
    if (handle) handle->SetAnchoredPosition(Vec2(0.f));
}

// A push at or below the dead zone becomes zero, and one beyond length 1 is pulled back to the
// unit circle. Values between are not rescaled: with a dead zone of 0.2, a push of 0.21 stays
// 0.21.
void JoystickBase::HandleInput(float magnitude, Vec2 normalised, Vec2, Camera*) {
    if (magnitude > deadZone) {
        if (magnitude > 1.f) input = normalised;
    } else {
        input = Vec2(0.f);
    }
}

void JoystickBase::FormatInput() {
    if (axisOptions == AxisOptions::Horizontal) input.y = 0.f;
    else if (axisOptions == AxisOptions::Vertical) input.x = 0.f;
}

float JoystickBase::SnapFloat(float value, AxisOptions snapAxis) const {
    if (value == 0.f) return 0.f;
    const float sign = value > 0.f ? 1.f : -1.f;
    // With a single axis there is no angle to weigh, so any push that is left snaps to full.
    if (axisOptions != AxisOptions::Both) return sign;
    // Angle of the push from straight up, 0..180 degrees.
    float len = std::sqrt(input.x * input.x + input.y * input.y);
    // Both callers pass a component of input, so a non-zero value means len is above zero. The
    // clamp keeps rounding from pushing acos out of its domain.
    float angle = std::acos(std::clamp(input.y / len, -1.f, 1.f)) * kRad2Deg;
    // A push 10 degrees from straight up gives 0 here and 1 on the vertical axis, while one at 45
    // degrees passes both tests and becomes a full diagonal.
    if (snapAxis == AxisOptions::Horizontal) return (angle < 22.5f || angle > 157.5f) ? 0.f : sign;
    if (snapAxis == AxisOptions::Vertical) return (angle > 67.5f && angle < 112.5f) ? 0.f : sign;
    return value;
}

Vec2 JoystickBase::ScreenPointToAnchoredPosition(Vec2 screen) const {
    if (!background) return Vec2(0.f);
    // In the background's parent space (normally the control itself), minus its anchor point.
    RectTransform* parent = background->parentRect();
    Vec2 local = parent ? parent->ScreenToLocal(screen) : screen;
    return local - background->AnchorReference();
}

}  // namespace engine
