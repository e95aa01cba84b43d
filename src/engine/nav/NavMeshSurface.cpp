/*
 * Gathers triangles from the accepted colliders under one object, plus block volumes for its
 * upright boxes, passes them with clamped settings to the mesh builder and puts a Detour crowd on
 * the resulting mesh. Mesh and crowd live together in data_, so dropping it ends both. Each
 * removal, build or crowd growth takes a fresh number from one shared counter, which is how agents
 * notice that what they attached to is gone. Enabling and disabling only registers or unregisters
 * the surface; the data survives a disable.
 */
#include "engine/nav/NavMeshSurface.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshBuilder.h"
#include "engine/nav/NavMeshData.h"
#include "engine/nav/NavSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Log.h"

namespace engine {

namespace {

// Generations are unique across surfaces, so a stale agent can never match a new surface.
std::atomic<unsigned> g_generation{0};

// GrowCrowd doubles this each time: 32, 64, 128.
constexpr int kFirstCrowdCapacity = 32;

bool UprightVolume(const WorldShape& s, float climb, float cellHeight, detail::NavBlockVolume& out) {
    glm::mat3 r = glm::mat3_cast(s.rotation);
    for (int up = 0; up < 3; ++up) {
        if (std::fabs(r[up].y) < 0.999f) continue;
        int a = (up + 1) % 3, b = (up + 2) % 3;
        Vec3 u = r[a] * s.halfExtents[a], v = r[b] * s.halfExtents[b];
        float h = s.halfExtents[up];
        out.corners[0] = s.position - u - v;
        out.corners[1] = s.position + u - v;
        out.corners[2] = s.position + u + v;
        out.corners[3] = s.position - u + v;
        out.minY = s.position.y - h - climb;
        out.maxY = s.position.y + h - 2.f * cellHeight;
        return out.maxY > out.minY;
    }
    return false;  // tilted boxes (ramps) keep their inside as Recast sees it
}

void SetAvoidance(dtCrowd& crowd) {
    // The four qualities of obstacle avoidance, from coarse to fine.
    const unsigned char divs[4] = {5, 5, 7, 7}, rings[4] = {2, 2, 2, 3}, depth[4] = {1, 2, 3, 3};
    for (int i = 0; i < 4; ++i) {
        // Slot 0 is itself rewritten in the first pass; later passes still start from sound values
        // because the three adaptive fields are set anew each time.
        dtObstacleAvoidanceParams p = *crowd.getObstacleAvoidanceParams(0);
        p.velBias = 0.5f;
        p.adaptiveDivs = divs[i];
        p.adaptiveRings = rings[i];
        p.adaptiveDepth = depth[i];
        crowd.setObstacleAvoidanceParams(i, &p);
    }
}

}  // namespace

// A call to BuildNavMesh by name goes through BuildByName, which drops the bool; hasData() or
// lastError() tells the outcome.
void NavMeshSurface::Reflect(TypeBuilder<NavMeshSurface>& t) {
    t.Field("agentRadius", &NavMeshSurface::agentRadius)
        .Field("agentHeight", &NavMeshSurface::agentHeight)
        .Field("agentClimb", &NavMeshSurface::agentClimb)
        .Field("agentSlope", &NavMeshSurface::agentSlope)
        .Field("cellSize", &NavMeshSurface::cellSize)
        .Field("cellHeight", &NavMeshSurface::cellHeight)
        .Field("tileSize", &NavMeshSurface::tileSize)
        .Field("minRegionArea", &NavMeshSurface::minRegionArea)
        .Field("layerMask", &NavMeshSurface::layerMask)
        .Field("buildOnEnable", &NavMeshSurface::buildOnEnable)
        .Method("BuildNavMesh", &NavMeshSurface::BuildByName)
        .Method("RemoveData", &NavMeshSurface::RemoveData);
}

// Defined here because unique_ptr needs the complete NavMeshData, which the header only
// forward-declares.
NavMeshSurface::NavMeshSurface() = default;
NavMeshSurface::~NavMeshSurface() = default;

// Radius 0.5 gives 0.3, radius 1 gives 0.5.
float NavMeshSurface::effectiveCellSize() const {
    return cellSize > 0.f ? cellSize : std::max(0.3f, agentRadius * 0.5f);
}

float NavMeshSurface::effectiveCellHeight() const {
    if (cellHeight > 0.f) return cellHeight;
    float ch = effectiveCellSize() * 0.5f;
    // Keeps a climb at least two cells high: climb 0.1 lowers 0.15 to 0.05.
    if (agentClimb > 0.f) ch = std::min(ch, agentClimb * 0.5f);
    return std::max(ch, 0.02f);
}

int NavMeshSurface::polygonCount() const { return data_ ? data_->polyCount : 0; }
int NavMeshSurface::tileCount() const { return data_ ? data_->tileCount : 0; }
int NavMeshSurface::buildThreads() const { return data_ ? data_->buildThreads : 0; }

void NavMeshSurface::OnEnable() {
    NavSystem::Of(gameObject().scene().world()).Add(*this);
    if (buildOnEnable && !data_) BuildNavMesh();
}

void NavMeshSurface::OnDisable() {
    if (NavSystem* n = NavSystem::Find(gameObject().scene().world())) n->Remove(*this);
}

void NavMeshSurface::RemoveData() {
    data_.reset();
    // Starts at 1, so 0 stays the mark of a surface never built or cleared.
    generation_ = ++g_generation;
}

bool NavMeshSurface::BuildNavMesh() {
    // The old mesh goes first, so a failed build leaves none, and this call also supplies the new
    // mesh's generation.
    RemoveData();
    error_.clear();
    const float cs = effectiveCellSize(), ch = effectiveCellHeight();

    detail::NavBuildInput input;
    std::vector<Collider*> colliders;
    gameObject().GetComponentsInChildren<Collider>(colliders);
    Bounds bounds;
    bool first = true;
    for (Collider* c : colliders) {
        if (!c->isActiveAndEnabled() || c->isTrigger) continue;
        if (!layerMask.Contains(c->gameObject().layer())) continue;
        Rigidbody* rb = c->attachedRigidbody();
        if (rb && !rb->isKinematic) continue;  // moved by the simulation: not ground
        if (c->gameObject().GetComponent<NavMeshAgent>() || (rb && rb->gameObject().GetComponent<NavMeshAgent>()))
            continue;  // agents are not obstacles to themselves
        c->AppendTriangles(input.triangles);
        if (dynamic_cast<BoxCollider*>(c)) {
            detail::NavBlockVolume v;
            if (UprightVolume(c->worldShape(), agentClimb, ch, v)) input.volumes.push_back(v);
        }
        Bounds b = c->bounds();
        // The first box replaces the default bounds, which would otherwise be merged into the
        // result.
        if (first) bounds = b;
        else bounds.Encapsulate(b);
        first = false;
    }
    bounds_ = bounds;

    detail::NavBuildSettings s;
    s.agentRadius = agentRadius;
    s.agentHeight = agentHeight;
    s.agentClimb = agentClimb;
    s.agentSlope = std::clamp(agentSlope, 0.f, 89.f);
    s.cellSize = cs;
    s.cellHeight = ch;
    s.tileSize = std::max(16, tileSize);
    s.minRegionArea = minRegionArea;
    data_ = detail::BuildNavMesh(input, s, error_);
    if (data_ && !MakeCrowd(kFirstCrowdCapacity)) {
        data_.reset();
        error_ = "Detour could not set up the crowd";
    }
    if (!data_) {
        log::Warning("nav mesh of \"" + gameObject().path() + "\" not built: " + error_);
        return false;
    }
    return true;
}

// Needs data_ to be set. Frees the old crowd before making the new one and leaves the generation
// alone, so a caller replacing a crowd in use must bump it.
bool NavMeshSurface::MakeCrowd(int capacity) {
    dtFreeCrowd(data_->crowd);
    data_->crowd = dtAllocCrowd();
    if (!data_->crowd || !data_->crowd->init(capacity, std::max(1.f, agentRadius * 2.f), data_->mesh)) return false;
    SetAvoidance(*data_->crowd);
    data_->crowdCapacity = capacity;
    return true;
}

bool NavMeshSurface::GrowCrowd() {
    if (!data_) return false;
    // The generation changes even if this fails, since the old crowd is freed by then.
    bool ok = MakeCrowd(data_->crowdCapacity * 2);
    generation_ = ++g_generation;  // every agent of the old crowd is gone
    return ok;
}

}  // namespace engine
