/*
 * Turns the mouse state of each frame into pointer events for interface objects. OnPreUpdate
 * collects the canvas tree, hit-tests the pointer, then runs Press, Drag and Release in that
 * order, so a press and release within one frame still form a whole gesture. The hit object is
 * rarely the receiver: events go to its nearest ancestor with a live handler of the needed kind.
 * The handlers share data_, and gesture_ stays set from press to release.
 */
#include "engine/ui/EventSystem.h"

#include <cmath>

#include "engine/ui/Graphic.h"
#include "engine/ui/PointerHandlers.h"

namespace engine {

namespace {

template <class H> bool HasLiveHandler(const GameObject& o) {
    for (auto& c : o.components())
        if (c->isActiveAndEnabled() && dynamic_cast<H*>(c.get())) return true;
    return false;
}

// The hit object or its nearest ancestor with a live handler of kind H.
template <class H> GameObject* FindHandler(GameObject* o) {
    for (; o; o = o->parent())
        if (HasLiveHandler<H>(*o)) return o;
    return nullptr;
}

// Calls every live handler of kind H on `o`; a handler may add components or switch others off.
template <class H, class F> void Execute(GameObject* o, F&& call) {
    if (!o) return;
    // Indexing and rereading the size keep the loop valid when a handler adds a component, which
    // could invalidate iterators.
    for (std::size_t i = 0; i < o->components().size(); ++i) {
        Component* c = o->components()[i].get();
        if (!c->isActiveAndEnabled()) continue;
        if (auto* h = dynamic_cast<H*>(c)) call(*h);
    }
}

}  // namespace

EventSystem* EventSystem::current() {
    World* w = World::CurrentOrNull();
    return w ? w->GetSubsystem<EventSystem>() : nullptr;
}

EventSystem::RaycastResult EventSystem::RaycastTree(Vec2 screen) const {
    const auto& items = tree_.items();
    // Items are walked from last to first, so the one drawn on top wins. A hit in a
    // non-interactable group is still returned, which keeps it from reaching what lies below.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        if (!it->graphic->raycastTarget || !it->group.blocksRaycasts) continue;
        if (it->graphic->Raycast(screen, it->rect)) return {&it->graphic->gameObject(), it->group.interactable};
    }
    return {};
}

EventSystem::RaycastResult EventSystem::Raycast(Vec2 screen) {
    tree_.Collect(world_.scene());
    return RaycastTree(screen);
}

void EventSystem::OnPreUpdate() {
    const Input& in = world_.input;
    const Vec2 pos = in.mousePosition();
    // The walk is also the frame's layout pass (a changed screen reaches every rect transform).
    tree_.Collect(world_.scene());
    // No press, release, held pointer or move: nothing to hit-test. The pointer keeps what it
    // was over at the last pass.
    if (!in.GetMouseButtonDown() && !in.GetMouseButtonUp() && !in.GetMouseButton() && !gesture_ && pos == data_.position) {
        data_.delta = Vec2(0.f);
        taken_ = false;
        return;
    }
    RaycastResult hit = RaycastTree(pos);
    hover_ = hit.object;
    data_.delta = pos - data_.position;
    data_.position = pos;
    data_.pointerCurrentRaycast = hover_;
    // While a gesture runs, taken_ keeps the value set at the press, even over empty space. It
    // also survives the release frame, since gesture_ is still set here, and clears on the next
    // pass.
    if (!gesture_) taken_ = false;

    if (in.GetMouseButtonDown()) Press(hit);
    if (gesture_) Drag();
    // The second test also ends a gesture when the button is no longer held but no release was
    // reported.
    if (gesture_ && (in.GetMouseButtonUp() || !in.GetMouseButton())) Release(hit);
}

void EventSystem::Press(const RaycastResult& hit) {
    gesture_ = true;
    taken_ = hit.object != nullptr;
    data_.delta = Vec2(0.f);
    data_.pressPosition = data_.position;
    data_.pointerPressRaycast = data_.rawPointerPress = hit.object;
    data_.pointerPress = data_.pointerDrag = nullptr;
    data_.eligibleForClick = true;
    data_.dragging = false;
    data_.used = false;
    // The gesture goes on without receivers, so Drag and Release send nothing for it.
    if (!hit.object || !hit.interactable) return;

    GameObject* press = FindHandler<IPointerDownHandler>(hit.object);
    if (press) Execute<IPointerDownHandler>(press, [this](IPointerDownHandler& h) { h.OnPointerDown(data_); });
    else press = FindHandler<IPointerClickHandler>(hit.object);  // a click-only widget still takes the press
    data_.pointerPress = press;
    data_.pointerDrag = FindHandler<IDragHandler>(hit.object);
}

void EventSystem::Drag() {
    if (!data_.pointerDrag || !data_.IsPointerMoving()) return;
    if (!data_.dragging) {
        Vec2 moved = data_.position - data_.pressPosition;
        // The distance is straight-line from the press: a move of (6, 8) counts as 10 pixels and
        // starts a drag at a threshold of 10 or less. Once dragging, the threshold is not checked
        // again.
        if (std::sqrt(moved.x * moved.x + moved.y * moved.y) < pixelDragThreshold) return;
        Execute<IBeginDragHandler>(data_.pointerDrag, [this](IBeginDragHandler& h) { h.OnBeginDrag(data_); });
        data_.dragging = true;
    }
    // A drag taken by another object (a list dragged from one of its buttons) cancels the press.
    if (data_.pointerPress && data_.pointerPress != data_.pointerDrag) {
        Execute<IPointerUpHandler>(data_.pointerPress, [this](IPointerUpHandler& h) { h.OnPointerUp(data_); });
        data_.eligibleForClick = false;
        data_.pointerPress = nullptr;
        data_.rawPointerPress = nullptr;
    }
    // Tested again because a handler above may have destroyed the object, and OnObjectDestroyed
    // then nulls the pointer.
    if (data_.pointerDrag) Execute<IDragHandler>(data_.pointerDrag, [this](IDragHandler& h) { h.OnDrag(data_); });
}

void EventSystem::Release(const RaycastResult& hit) {
    gesture_ = false;
    GameObject* press = data_.pointerPress;
    Execute<IPointerUpHandler>(press, [this](IPointerUpHandler& h) { h.OnPointerUp(data_); });
    GameObject* clickTarget = hit.object && hit.interactable ? FindHandler<IPointerClickHandler>(hit.object) : nullptr;
    // A click needs the release to resolve to the object that took the press; pressing one child
    // of a button and releasing on another still counts. A drag handled by that same object does
    // not cancel it.
    if (press && press == clickTarget && data_.eligibleForClick) {
        ++data_.clickCount;
        Execute<IPointerClickHandler>(clickTarget, [this](IPointerClickHandler& h) { h.OnPointerClick(data_); });
    }
    if (data_.pointerDrag && data_.dragging)
        Execute<IEndDragHandler>(data_.pointerDrag, [this](IEndDragHandler& h) { h.OnEndDrag(data_); });
    data_.pointerPress = data_.rawPointerPress = data_.pointerDrag = nullptr;
    data_.eligibleForClick = false;
    data_.dragging = false;
}

// data_ and hover_ hold raw pointers across frames, so each one naming the destroyed object must
// be cleared.
void EventSystem::OnObjectDestroyed(GameObject& o) {
    for (GameObject** p : {&data_.pointerCurrentRaycast, &data_.pointerPressRaycast, &data_.rawPointerPress,
                           &data_.pointerPress, &data_.pointerDrag, &hover_})
        if (*p == &o) *p = nullptr;
}

}  // namespace engine
