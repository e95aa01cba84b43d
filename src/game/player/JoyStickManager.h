#pragma once
// A second, simpler stick: it centres where the finger lands, turns the object it steers toward
// the drag and walks it forward while the drag lasts. The player character does not read it.
// It takes the press, drag and end-drag events of its own object directly.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/PointerHandlers.h"

namespace engine {
class Transform;
}

class JoyStickManager : public engine::Component,
                        public engine::IPointerDownHandler,
                        public engine::IDragHandler,
                        public engine::IEndDragHandler {
public:
    static void Reflect(engine::TypeBuilder<JoyStickManager>& t);

    engine::Transform* Player = nullptr;
    engine::Transform* Stick = nullptr;
    engine::Vec3 StickFirstPos{0.f};
    engine::Vec3 JoyVec{0.f};
    float Radius = 0.f;
    bool MoveFlag = false;

    void Start() override;
    void Update() override;

    void PointerDown(const engine::PointerEventData& _Data);
    void Drag(const engine::PointerEventData& _Data);
    void DragEnd();

    void OnPointerDown(engine::PointerEventData& e) override { PointerDown(e); }
    void OnDrag(engine::PointerEventData& e) override { Drag(e); }
    void OnEndDrag(engine::PointerEventData&) override { DragEnd(); }
};
