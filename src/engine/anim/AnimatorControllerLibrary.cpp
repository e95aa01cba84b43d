/*
 * Keeps animator controllers by name and hands out pointers to objects it still owns, valid until
 * that name is replaced or the library is cleared. A request tries the controllers already held,
 * then the remembered failures, and only then a JSON file in the folder. The folder therefore has
 * to be set before a name is first asked for, since a failure for want of a folder is remembered
 * like any other.
 */
#include "engine/anim/AnimatorControllerLibrary.h"

#include <cstdlib>

#include "engine/platform/Log.h"
#include "engine/platform/Paths.h"

namespace engine {

AnimatorControllerLibrary& AnimatorControllerLibrary::Get() {
    static AnimatorControllerLibrary library;
    return library;
}

AnimatorControllerLibrary::AnimatorControllerLibrary() {
    if (const char* assets = std::getenv("STEPBACK_ASSETS"); assets && *assets)
        dir_ = platform::JoinPath(assets, "animators");
}

const AnimatorController& AnimatorControllerLibrary::Add(std::unique_ptr<AnimatorController> controller) {
    std::lock_guard lock(mutex_);
    std::string name = controller->name();
    failures_.erase(name);
    auto& slot = controllers_[name];
    slot = std::move(controller);
    return *slot;
}

const AnimatorController* AnimatorControllerLibrary::Load(std::string_view name, std::string& error) {
    std::lock_guard lock(mutex_);
    if (auto it = controllers_.find(name); it != controllers_.end()) return it->second.get();
    if (auto it = failures_.find(name); it != failures_.end()) {
        error = it->second;
        return nullptr;
    }
    std::unique_ptr<AnimatorController> c;
    if (name.empty()) {
        error = "an animator controller needs a name";
    } else if (dir_.empty()) {
        error = "animator controller \"" + std::string(name) + "\" is unknown and no animator folder is set";
    } else {
        c = AnimatorController::LoadFile(platform::JoinPath(dir_, std::string(name) + ".json"), error);
    }
    if (!c) {
        // Later requests get the same reason without reading the disk again; it stays until Add
        // supplies the name or Clear runs.
        failures_.emplace(std::string(name), error);
        return nullptr;
    }
    auto& slot = controllers_[std::string(name)];
    slot = std::move(c);
    return slot.get();
}

const AnimatorController* AnimatorControllerLibrary::Find(std::string_view name) {
    std::lock_guard lock(mutex_);
    // Asked before Load, which records a new failure itself: afterwards every failure would look
    // known and none would be logged.
    const bool knownFailure = failures_.find(name) != failures_.end();
    std::string error;
    const AnimatorController* c = Load(name, error);
    if (!c && !knownFailure) log::Error(error);
    return c;
}

void AnimatorControllerLibrary::Clear() {
    std::lock_guard lock(mutex_);
    controllers_.clear();
    failures_.clear();
}

}  // namespace engine
