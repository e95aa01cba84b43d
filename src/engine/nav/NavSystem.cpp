/*
 * Holds the surfaces and agents of one world as plain pointers it does not own, so each must be
 * removed before it is destroyed. A step runs in three passes: BeforeCrowd on the agents, the
 * crowd update of each surface, then AfterCrowd on the agents, so no agent reads results before
 * all crowds have moved. With debug drawing on, it also outlines the mesh polygons and draws agent
 * paths.
 */
#include "engine/nav/NavSystem.h"

#include <algorithm>

#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshData.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/DebugDraw.h"

namespace engine {

NavSystem& NavSystem::Of(World& world) {
    if (NavSystem* n = world.GetSubsystem<NavSystem>()) return *n;
    NavSystem& n = world.AddSubsystem<NavSystem>();
    n.world_ = &world;
    return n;
}

NavSystem* NavSystem::Find(World& world) { return world.GetSubsystem<NavSystem>(); }

// Compares addresses without dereferencing, so it can be asked about a surface that may already be
// destroyed.
bool NavSystem::IsLive(const NavMeshSurface* s) const {
    return std::find(surfaces_.begin(), surfaces_.end(), s) != surfaces_.end();
}

void NavSystem::Add(NavMeshSurface& s) {
    if (!IsLive(&s)) surfaces_.push_back(&s);
}
void NavSystem::Remove(NavMeshSurface& s) { std::erase(surfaces_, &s); }

void NavSystem::Add(NavMeshAgent& a) {
    a.system_ = this;
    if (std::find(agents_.begin(), agents_.end(), &a) == agents_.end()) agents_.push_back(&a);
}
void NavSystem::Remove(NavMeshAgent& a) {
    std::erase(agents_, &a);
    // Nulls the entry rather than erasing it: Step may be looping over stepList_, and erasing
    // would invalidate its iterators.
    std::replace(stepList_.begin(), stepList_.end(), &a, static_cast<NavMeshAgent*>(nullptr));
    a.system_ = nullptr;
}

void NavSystem::OnPostUpdate() {
    if (world_) Step(world_->time.deltaTime);
}

void NavSystem::Step(float dt) {
    if (agents_.empty() || dt <= 0.f) return;
    // Works on a copy, so agents that join or leave during the callbacks do not disturb the loops;
    // one that joins now moves from the next step on.
    stepList_.assign(agents_.begin(), agents_.end());
    for (NavMeshAgent* a : stepList_)
        if (a) a->BeforeCrowd(*this);
    for (NavMeshSurface* s : surfaces_) {
        detail::NavMeshData* d = s->data();
        if (d && d->crowd && d->crowd->getAgentCount() > 0) d->crowd->update(dt, nullptr);
    }
    for (NavMeshAgent* a : stepList_)
        if (a) a->AfterCrowd(dt);
    stepList_.clear();
}

void NavSystem::OnPostLateUpdate() {
    if (!DebugDraw::Enabled()) return;
    const Color edge(0.1f, 0.8f, 1.f, 1.f), border(0.f, 0.4f, 1.f, 1.f), path(1.f, 0.9f, 0.1f, 1.f);
    const Vec3 lift(0.f, 0.05f, 0.f);
    for (NavMeshSurface* s : surfaces_) {
        detail::NavMeshData* d = s->data();
        if (!d) continue;
        const dtNavMesh& mesh = *d->mesh;
        for (int t = 0; t < mesh.getMaxTiles(); ++t) {
            const dtMeshTile* tile = mesh.getTile(t);
            if (!tile || !tile->header) continue;
            for (int i = 0; i < tile->header->polyCount; ++i) {
                const dtPoly& p = tile->polys[i];
                for (int j = 0; j < p.vertCount; ++j) {
                    const float* a = &tile->verts[p.verts[j] * 3];
                    // The modulo closes the outline: with four vertices, j = 3 pairs with (3 + 1)
                    // % 4 = 0.
                    const float* b = &tile->verts[p.verts[(j + 1) % p.vertCount] * 3];
                    // In Detour a neighbour entry of 0 means nothing adjoins that edge, so it gets
                    // the border colour.
                    DebugDraw::Line(Vec3(a[0], a[1], a[2]) + lift, Vec3(b[0], b[1], b[2]) + lift,
                                    p.neis[j] == 0 ? border : edge);
                }
            }
        }
    }
    for (NavMeshAgent* a : agents_) {
        if (!a->hasPath()) continue;
        Vec3 from = a->transform().position() + lift;
        // A straight line to the destination, not the corners the agent will follow.
        DebugDraw::Line(from, a->destination() + lift, path);
    }
}

}  // namespace engine
