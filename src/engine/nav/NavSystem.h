#pragma once
// The navigation of one World: its surfaces and agents. Agents move after the frame's Update
// (World phase OnPostUpdate); the debug view of meshes and paths is added after LateUpdate.
#include <vector>

#include "engine/core/World.h"

namespace engine {

class NavMeshAgent;
class NavMeshSurface;

class NavSystem : public Subsystem {
public:
    static NavSystem& Of(World& world);
    static NavSystem* Find(World& world);

    const std::vector<NavMeshSurface*>& surfaces() const { return surfaces_; }
    const std::vector<NavMeshAgent*>& agents() const { return agents_; }
    bool IsLive(const NavMeshSurface* s) const;

    // Moves every agent by `dt` seconds (what the frame does with the frame's scaled time).
    void Step(float dt);

    void OnPostUpdate() override;
    void OnPostLateUpdate() override;
    int order() const override { return 10; }  // after tweens

private:
    friend class NavMeshAgent;
    friend class NavMeshSurface;
    void Add(NavMeshSurface& s);
    void Remove(NavMeshSurface& s);
    void Add(NavMeshAgent& a);
    void Remove(NavMeshAgent& a);

    World* world_ = nullptr;
    std::vector<NavMeshSurface*> surfaces_;
    std::vector<NavMeshAgent*> agents_;
    std::vector<NavMeshAgent*> stepList_;
};

}  // namespace engine
