/*
 * Holds non-owning pointers to a world's animators and evaluates them in the order they were
 * added. The list may change while OnPostUpdate walks it, so Add only appends, Remove only nulls,
 * and the sweep waits until the walk has ended.
 */
#include "engine/anim/AnimatorSystem.h"

#include <algorithm>

#include "engine/anim/Animator.h"

namespace engine {

AnimatorSystem& AnimatorSystem::Of(World& world) {
    if (AnimatorSystem* s = world.GetSubsystem<AnimatorSystem>()) return *s;
    return world.AddSubsystem<AnimatorSystem>(world);
}

void AnimatorSystem::Add(Animator& a) {
    if (std::find(animators_.begin(), animators_.end(), &a) == animators_.end()) animators_.push_back(&a);
}

void AnimatorSystem::Remove(Animator& a) { std::replace(animators_.begin(), animators_.end(), &a, (Animator*)nullptr); }

std::size_t AnimatorSystem::animatorCount() const {
    return std::size_t(std::count_if(animators_.begin(), animators_.end(), [](Animator* a) { return a != nullptr; }));
}

void AnimatorSystem::OnPostUpdate() {
    const Time& t = world_->time;
    // Animators enabled by an event during the pass start with the next one.
    const std::size_t n = animators_.size();
    // Indexing stays valid if Add reallocates the vector during Evaluate, where an iterator would
    // not.
    for (std::size_t i = 0; i < n; ++i)
        if (Animator* a = animators_[i]) a->Evaluate(a->unscaledTime ? t.unscaledDeltaTime : t.deltaTime);
    std::erase(animators_, nullptr);
}

}  // namespace engine
