#pragma once
// Animator controllers by name: those added in code, else "<folder>/<name>.json", read once.
// The folder starts as $STEPBACK_ASSETS/animators when that is set; the application sets it.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "engine/anim/AnimatorController.h"

namespace engine {

// Shared by every world of the process: controllers load on first use from any thread (behind
// one lock) and are not replaced while in use.
class AnimatorControllerLibrary {
public:
    static AnimatorControllerLibrary& Get();

    void SetDirectory(std::string dir) { dir_ = std::move(dir); }
    const std::string& directory() const { return dir_; }

    // Adds or replaces; a controller in use must not be replaced.
    const AnimatorController& Add(std::unique_ptr<AnimatorController> controller);
    // nullptr when unknown or broken; Find logs the reason once per name, Load hands it back.
    const AnimatorController* Find(std::string_view name);
    const AnimatorController* Load(std::string_view name, std::string& error);
    void Clear();  // forgets every controller, also failed names

private:
    AnimatorControllerLibrary();
    std::string dir_;
    std::map<std::string, std::unique_ptr<AnimatorController>, std::less<>> controllers_;
    std::map<std::string, std::string, std::less<>> failures_;
    std::recursive_mutex mutex_;
};

}  // namespace engine
