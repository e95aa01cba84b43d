/*
 * Two methods registered by name serve the settings panel: one sets the world's time scale to
 * zero, the other deactivates the panel object if assigned.
 */
#include "presentation/SettingManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

void SettingManager::Reflect(engine::TypeBuilder<SettingManager>& t) {
    t.Field("m_settingBGObj", &SettingManager::m_settingBGObj)
        .Method("SettingOn", &SettingManager::SettingOn)
        .Method("SettingOff", &SettingManager::SettingOff);
}

void SettingManager::SettingOn() { engine::world().time.timeScale = 0.f; }

void SettingManager::SettingOff() {
    if (m_settingBGObj) m_settingBGObj->SetActive(false);
}
