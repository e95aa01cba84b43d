#pragma once
// A figure inside a tutorial popup: shows its picture and, if it moves, walks to where the
// alter-ego marker stood on its first frame, again and again.
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace engine {
class Image;
class Transform;
struct Sprite;
}  // namespace engine

class UiPd_TutorialHuman : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<UiPd_TutorialHuman>& t);

    bool m_isMoving = false;
    engine::Sprite* m_sptB = nullptr;
    engine::Transform* m_tfAlterEgo = nullptr;
    engine::Image* m_imgMine = nullptr;  // own image, looked up on creation

    void Awake() override;
    void Start() override;
};
