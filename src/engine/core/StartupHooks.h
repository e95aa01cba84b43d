#pragma once
// Start-up hooks: code that runs once, when the application's first scene has loaded (services
// that start by themselves, with no scene component).
#include <functional>

namespace engine {

class StartupHooks {
public:
    static void AfterFirstSceneLoad(std::function<void()> hook);
    // Called by the application after its first scene load; each hook runs once per process.
    static void RunAfterFirstSceneLoad();
};

}  // namespace engine
