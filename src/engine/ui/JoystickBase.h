#pragma once
// The standard on-screen stick: a background image with a handle child. A press or drag on the
// control measures the pointer against the background's centre:
//     input = (pointer − centre) / (background radius × canvas scale factor)   (per axis)
// restricted to the axis options, zero while its length is at or below the dead zone, and
// shortened to length 1 beyond the rim; the handle then sits at input × radius × handleRange.
// Releasing clears the input and centres the handle.
//
// Games derive from it to add their own behaviour; every step is a virtual they can wrap.
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/PointerHandlers.h"

namespace engine {

class Camera;
class Canvas;
class RectTransform;

class JoystickBase : public Component, public IPointerDownHandler, public IDragHandler, public IPointerUpHandler {
public:
    enum class AxisOptions { Both, Horizontal, Vertical };
    static void Reflect(TypeBuilder<JoystickBase>& t);

    // The input's axes; with snapX / snapY they are snapped to −1, 0 or 1 (see SnapFloat).
    float Horizontal() const;
    float Vertical() const;
    Vec2 Direction() const { return Vec2(Horizontal(), Vertical()); }

    float HandleRange() const { return handleRange; }
    void SetHandleRange(float v);  // stored as its absolute value
    float DeadZone() const { return deadZone; }
    void SetDeadZone(float v);     // stored as its absolute value

    AxisOptions axisOptions = AxisOptions::Both;
    bool snapX = false;
    bool snapY = false;
    // Floating stick: on a press the background jumps under the finger before the drag runs.
    bool followPointer = false;
    RectTransform* background = nullptr;
    RectTransform* handle = nullptr;

    // Finds the control's rectangle and canvas and centres the handle's anchors and pivot.
    void Start() override;

protected:
    void OnPointerDown(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    // Applies the dead zone and the rim: `magnitude` and `normalised` describe the raw input.
    virtual void HandleInput(float magnitude, Vec2 normalised, Vec2 radius, Camera* cam);
    // Applies the axis options to `input`.
    virtual void FormatInput();
    // Snaps one axis value. With both axes free the stick is split into eight sectors of 45
    // degrees, so a diagonal push reports both axes and a near-straight push only one;
    // with one axis the value's sign is reported.
    virtual float SnapFloat(float value, AxisOptions snapAxis) const;
    // The background's anchored position that puts its centre under a screen point.
    Vec2 ScreenPointToAnchoredPosition(Vec2 screen) const;

    float handleRange = 1.f;
    float deadZone = 0.f;
    RectTransform* baseRect = nullptr;
    Canvas* canvas = nullptr;
    Camera* cam = nullptr;  // overlay canvases have none
    Vec2 input{0.f};
};

}  // namespace engine
