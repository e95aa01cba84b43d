#pragma once
// What the interface event pass tells a widget about the primary pointer.
// Positions are screen pixels with the origin at the bottom left.
#include "engine/core/Math.h"

namespace engine {

class GameObject;

struct PointerEventData {
    Vec2 position{0.f};       // now
    Vec2 delta{0.f};          // since the previous frame
    Vec2 pressPosition{0.f};  // where the press began
    GameObject* pointerCurrentRaycast = nullptr;  // topmost raycast target under the pointer now
    GameObject* pointerPressRaycast = nullptr;    // topmost raycast target when the press began
    GameObject* rawPointerPress = nullptr;        // same as pointerPressRaycast while pressed
    GameObject* pointerPress = nullptr;  // the object that took the press (down or click handler)
    GameObject* pointerDrag = nullptr;   // the object that receives the drag events
    bool eligibleForClick = false;       // a release on the press object clicks
    bool dragging = false;               // begin-drag has been sent
    bool used = false;
    int clickCount = 0;

    bool IsPointerMoving() const { return delta.x != 0.f || delta.y != 0.f; }
    void Use() { used = true; }
};

}  // namespace engine
