/*
 * Collects callbacks and runs them in the order they were added.
 */
#include "engine/core/StartupHooks.h"

#include <vector>

namespace engine {

namespace {
std::vector<std::function<void()>>& Hooks() {
    static std::vector<std::function<void()>> hooks;
    return hooks;
}
}  // namespace

void StartupHooks::AfterFirstSceneLoad(std::function<void()> hook) { Hooks().push_back(std::move(hook)); }

void StartupHooks::RunAfterFirstSceneLoad() {
    std::vector<std::function<void()>> hooks;
    // Swapped out first, so a hook added by a running hook waits for another call.
    hooks.swap(Hooks());
    for (auto& h : hooks) h();
}

}  // namespace engine
