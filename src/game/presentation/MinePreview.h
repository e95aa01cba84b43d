#pragma once
// Shows a mine where it waits from the start of its stage: a mine's ball stays hidden until a
// switch or lever sends it off, so a still copy of it (no collider) stands in its place while the
// ball is hidden, and goes when the ball appears. On the mine's root object.
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace engine {
class GameObject;
}

class MinePreview : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<MinePreview>& t);

    engine::GameObject* m_ball = nullptr;
    engine::GameObject* m_preview = nullptr;

    void Start() override;
    void LateUpdate() override;

private:
    void Sync();
};
