#pragma once
// The current world's preference store as the game uses it. With no store attached (a bare test
// world) every key reads as the caller's default and writes are dropped, as for a closed store.
#include <string>
#include <string_view>

#include "engine/core/World.h"
#include "engine/prefs/PrefsStore.h"

namespace GamePrefs {

inline engine::PrefsStore* Store() {
    engine::World* w = engine::World::CurrentOrNull();
    return w ? w->prefs : nullptr;
}
inline int GetInt(std::string_view a_key, int a_default = 0) {
    engine::PrefsStore* p = Store();
    return p ? p->GetInt(a_key, a_default) : a_default;
}
inline void SetInt(std::string_view a_key, int a_value) {
    if (engine::PrefsStore* p = Store()) p->SetInt(a_key, a_value);
}
inline std::string GetString(std::string_view a_key, std::string_view a_default = {}) {
    engine::PrefsStore* p = Store();
    return p ? p->GetString(a_key, a_default) : std::string(a_default);
}
inline void SetString(std::string_view a_key, std::string_view a_value) {
    if (engine::PrefsStore* p = Store()) p->SetString(a_key, a_value);
}
inline bool HasKey(std::string_view a_key) {
    engine::PrefsStore* p = Store();
    return p && p->HasKey(a_key);
}
inline void DeleteKey(std::string_view a_key) {
    if (engine::PrefsStore* p = Store()) p->DeleteKey(a_key);
}
inline void DeleteAll() {
    if (engine::PrefsStore* p = Store()) p->DeleteAll();
}
// Writes between these two commit as one (a stage advance, the first-run set-up).
inline void BeginBatch() {
    if (engine::PrefsStore* p = Store()) p->BeginBatch();
}
inline void EndBatch() {
    if (engine::PrefsStore* p = Store()) p->EndBatch();
}

}  // namespace GamePrefs
