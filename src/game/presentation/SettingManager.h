#pragma once
// The settings panel's own component: freezes the game clock while the panel is open and hides
// the panel once its closing animation is done. Both are invoked by the panel's animations.
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace engine {
class GameObject;
}

class SettingManager : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<SettingManager>& t);

    engine::GameObject* m_settingBGObj = nullptr;

    void SettingOn();
    void SettingOff();
};
