#pragma once
// Drives every enabled Animator of a world once per frame, in the OnPostUpdate phase after the
// tweens (order 100). Animators add themselves when enabled.
#include <vector>

#include "engine/core/World.h"

namespace engine {

class Animator;

class AnimatorSystem : public Subsystem {
public:
    explicit AnimatorSystem(World& world) : world_(&world) {}
    // The world's animator system, added if it has none.
    static AnimatorSystem& Of(World& world);

    void Add(Animator& a);
    void Remove(Animator& a);
    std::size_t animatorCount() const;

    void OnPostUpdate() override;
    int order() const override { return 100; }

private:
    World* world_;
    std::vector<Animator*> animators_;  // removed ones are nulled and swept after the pass
};

}  // namespace engine
