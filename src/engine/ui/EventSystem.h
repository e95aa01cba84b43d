#pragma once
// The interface event pass (World phase OnPreUpdate, after the fixed steps): finds the topmost
// raycast target under the primary pointer and sends pointer down, begin drag, drag, up, click
// and end drag to the widgets that handle them (see PointerHandlers.h).
//
// A target is a live Image, RawImage or Text with raycastTarget set, inside an active, enabled
// root canvas, under no canvas group that stops raycasts. Canvases with a higher sortingOrder
// and later siblings lie on top. A target under a non-interactable canvas group still catches
// the pointer but its widgets get no events.
//
// The pass lays out the interface every frame but hit-tests only on frames with pointer work (a
// press, a release, a held or moving pointer); the tree it walks is found afresh only when the
// interface changed shape.
//
// Order of one press: down (on the press), then on each moving frame begin drag (once the
// pointer has moved pixelDragThreshold from the press) and drag, then on release up, click
// (when released over the object that took the press) and end drag.
#include "engine/core/World.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/UiTree.h"

namespace engine {

class EventSystem : public Subsystem {
public:
    explicit EventSystem(World& world) : world_(world) {}

    // The event system of the current world, if it has one.
    static EventSystem* current();

    void OnPreUpdate() override;
    void OnObjectDestroyed(GameObject& o) override;

    // The pointer was over a raycast target at the last event pass that had pointer work.
    bool IsPointerOverGameObject() const { return hover_ != nullptr; }
    // This frame's pointer input belongs to the interface: the current press (from its down
    // frame to its up frame) began on a raycast target. The game world should ignore it.
    bool pointerTaken() const { return taken_; }

    struct RaycastResult {
        GameObject* object = nullptr;  // the graphic's object
        bool interactable = false;     // false: under a non-interactable canvas group
    };
    // Topmost target under a screen point now (walks the canvases afresh).
    RaycastResult Raycast(Vec2 screen);

    const PointerEventData& pointer() const { return data_; }
    float pixelDragThreshold = 10.f;

private:
    RaycastResult RaycastTree(Vec2 screen) const;
    void Press(const RaycastResult& hit);
    void Drag();
    void Release(const RaycastResult& hit);

    World& world_;
    UiTree tree_;
    PointerEventData data_;
    GameObject* hover_ = nullptr;
    bool gesture_ = false;  // a press is in progress
    bool taken_ = false;
};

}  // namespace engine
