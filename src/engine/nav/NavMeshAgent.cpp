/*
 * Ties a component to one agent slot of a surface's DetourCrowd. BeforeCrowd brings that slot up
 * to date with the component's fields and transform, and AfterCrowd copies the crowd's result back
 * to the object. Plan computes whole paths at once and writes them straight into the crowd agent.
 * The slot is named by surface_, generation_ and index_ together, and these must be checked
 * against the system before use, because a rebuilt surface has a new crowd.
 */
#include "engine/nav/NavMeshAgent.h"

#include <DetourCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/nav/NavMeshData.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/nav/NavSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RaycastHit.h"

namespace engine {

namespace {

constexpr float kArriveDistance = 0.05f;   // metres: closer than this the path is done
constexpr float kMovedDistance = 0.05f;    // metres: a transform moved further re-places the agent
constexpr int kMaxPath = 255;              // the crowd's corridors hold fewer than 256 polygons
constexpr int kMaxCorners = 32;

dtCrowdAgentParams MakeParams(const NavMeshAgent& a) {
    dtCrowdAgentParams p{};
    p.radius = std::max(0.01f, a.radius);
    p.height = std::max(0.01f, a.height);
    p.maxAcceleration = std::max(0.f, a.acceleration);
    // A stopped agent keeps its corridor and target and only loses its permitted speed, so
    // clearing isStopped resumes the same path.
    p.maxSpeed = a.isStopped ? 0.f : std::max(0.f, a.speed);
    // Both ranges grow with the body: a radius of 0.5 gives 6 for neighbours and 15 for path
    // shortcuts.
    p.collisionQueryRange = p.radius * 12.f;
    p.pathOptimizationRange = p.radius * 30.f;
    p.separationWeight = 2.f;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_SEPARATION;
    if (a.obstacleAvoidanceType != ObstacleAvoidanceType::None) {
        p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
        // None is 0 in the enum while the crowd's avoidance sets count from 0, so LowQuality
        // becomes 0 and HighQuality becomes 3.
        p.obstacleAvoidanceType = (unsigned char)(int(a.obstacleAvoidanceType) - 1);
    }
    p.queryFilterType = 0;
    p.userData = const_cast<NavMeshAgent*>(&a);
    return p;
}

Vec3 V(const float* f) { return Vec3(f[0], f[1], f[2]); }

// Finds the mesh point nearest `pos` over every built surface.
NavMeshSurface* Nearest(NavSystem& system, const Vec3& pos, const float* extents, dtPolyRef& ref, Vec3& point) {
    // The outputs ref and point are written only when a surface is returned. The point is at floor
    // height, so a caller handing it back to Detour must add heightOffset again.
    NavMeshSurface* best = nullptr;
    float bestDist = 1e30f;
    for (NavMeshSurface* s : system.surfaces()) {
        detail::NavMeshData* d = s->data();
        if (!d) continue;
        dtPolyRef r = 0;
        float p[3];
        if (dtStatusFailed(d->query->findNearestPoly(&pos.x, extents, &d->filter, &r, p)) || !r) continue;
        Vec3 onFloor = V(p) - Vec3(0.f, d->heightOffset, 0.f);
        float dist = glm::distance(onFloor, pos);
        if (dist < bestDist) {
            bestDist = dist;
            best = s;
            ref = r;
            point = onFloor;
        }
    }
    return best;
}

}  // namespace

void NavMeshAgent::Reflect(TypeBuilder<NavMeshAgent>& t) {
    // The names follow the order of the enumerators, with NoObstacleAvoidance standing for None.
    TypeRegistry::Get().RegisterEnum<ObstacleAvoidanceType>(
        {"NoObstacleAvoidance", "LowQualityObstacleAvoidance", "MedQualityObstacleAvoidance",
         "GoodQualityObstacleAvoidance", "HighQualityObstacleAvoidance"});
    t.Field("speed", &NavMeshAgent::speed)
        .Field("acceleration", &NavMeshAgent::acceleration)
        .Field("angularSpeed", &NavMeshAgent::angularSpeed)
        .Field("stoppingDistance", &NavMeshAgent::stoppingDistance)
        .Field("radius", &NavMeshAgent::radius)
        .Field("height", &NavMeshAgent::height)
        .Field("baseOffset", &NavMeshAgent::baseOffset)
        .Field("updatePosition", &NavMeshAgent::updatePosition)
        .Field("updateRotation", &NavMeshAgent::updateRotation)
        .Field("obstacleAvoidanceType", &NavMeshAgent::obstacleAvoidanceType)
        .Field("blockingLayers", &NavMeshAgent::blockingLayers)
        .Method("ResetPath", &NavMeshAgent::ResetPath);
}

NavMeshAgent::~NavMeshAgent() {
    if (system_) system_->Remove(*this);
}

void NavMeshAgent::OnEnable() {
    NavSystem& s = NavSystem::Of(gameObject().scene().world());
    s.Add(*this);
    // A failure is not reported: surface_ stays null and BeforeCrowd tries again.
    Attach(s);
}

void NavMeshAgent::OnDisable() {
    if (system_) {
        // Detach goes first because it needs the system to tell whether the surface is still live.
        Detach(*system_);
        system_->Remove(*this);
    }
    // Attach replans whenever this flag is set, so clearing it keeps a re-enabled agent from
    // setting off for its old goal.
    hasDestination_ = false;
    hasPath_ = false;
    velocity_ = Vec3(0.f);
    remaining_ = 0.f;
}

bool NavMeshAgent::Attach(NavSystem& system) {
    if (surface_) return true;
    // Half sizes of the search box, widened for large agents: a height of 3 searches 6 up and down
    // instead of 4.
    const float extents[3] = {std::max(2.f, radius * 2.f), std::max(4.f, height * 2.f), std::max(2.f, radius * 2.f)};
    dtPolyRef ref = 0;
    Vec3 point;
    Vec3 base = transform().position() - Vec3(0.f, baseOffset, 0.f);
    NavMeshSurface* s = Nearest(system, base, extents, ref, point);
    if (!s) return false;
    dtCrowd* crowd = s->data()->crowd;
    dtCrowdAgentParams params = MakeParams(*this);
    Vec3 meshPoint = point + Vec3(0.f, s->data()->heightOffset, 0.f);
    int idx = crowd->addAgent(&meshPoint.x, &params);
    // A negative index means that the crowd has no free slot.
    if (idx < 0) {
        s->GrowCrowd();  // every agent re-attaches to the larger crowd next frame
        return false;
    }
    surface_ = s;
    generation_ = s->generation();
    index_ = idx;
    applied_ = {radius, height, speed, acceleration, isStopped, obstacleAvoidanceType};
    velocity_ = Vec3(0.f);
    if (updatePosition) {
        transform().SetPosition(point + Vec3(0.f, baseOffset, 0.f));
        // Recording the version keeps BeforeCrowd from taking this snap for a move by someone
        // else.
        writtenVersion_ = transform().version();
    }
    // Resumes the journey after a rebuild or a move. If planning fails the destination is kept, so
    // a later attach can try it again.
    if (hasDestination_ && !Plan(destination_)) hasPath_ = false;
    return true;
}

void NavMeshAgent::Detach(NavSystem& system) {
    // IsLive must come before any use of the pointer, which may outlive its surface. The
    // generation test matters too: after a rebuild the same index could belong to another agent.
    // The path flags are left to the caller, since some callers want to replan.
    if (surface_ && system.IsLive(surface_) && surface_->generation() == generation_ && surface_->data() && index_ >= 0)
        surface_->data()->crowd->removeAgent(index_);
    surface_ = nullptr;
    index_ = -1;
}

// Searches from the agent's current polygon and installs the result without the crowd's own
// request queue. Every failure returns before the corridor is written, so the previous path then
// stays in force.
bool NavMeshAgent::Plan(const Vec3& target) {
    if (!surface_ || !surface_->data()) return false;
    detail::NavMeshData& d = *surface_->data();
    dtCrowd& crowd = *d.crowd;
    dtCrowdAgent* ag = crowd.getEditableAgent(index_);
    if (!ag || !ag->active) return false;
    const dtQueryFilter* filter = crowd.getFilter(0);
    const float extents[3] = {5.f, 10.f, 5.f};
    dtPolyRef endRef = 0;
    float endPos[3];
    if (dtStatusFailed(d.query->findNearestPoly(&target.x, extents, filter, &endRef, endPos)) || !endRef) return false;
    dtPolyRef startRef = ag->corridor.getFirstPoly();
    if (!startRef) return false;
    dtPolyRef path[kMaxPath];
    int n = 0;
    d.query->findPath(startRef, endRef, ag->npos, endPos, filter, path, &n, kMaxPath);
    if (n <= 0) return false;
    float goal[3] = {endPos[0], endPos[1], endPos[2]};
    bool partial = path[n - 1] != endRef;
    // The goal lies off the polygons that were reached, so it is pulled to the closest point of
    // the last one; a corridor's target has to lie on its last polygon.
    if (partial) d.query->closestPointOnPoly(path[n - 1], endPos, goal, nullptr);
    // Hand the crowd a finished path: the agent walks it from this frame on.
    ag->corridor.setCorridor(goal, path, n);
    ag->targetRef = path[n - 1];
    dtVcopy(ag->targetPos, goal);
    // These fields make the crowd see a request that is already answered, so it does not queue a
    // search of its own.
    ag->targetState = DT_CROWDAGENT_TARGET_VALID;
    ag->targetReplan = false;
    ag->targetReplanTime = 0.f;
    ag->targetPathqRef = 0;
    ag->partial = partial;
    // This stores the end of the path, which may differ from the requested target. The target may
    // also be a reference to destination_, as in Attach, so it must not be read after this line.
    destination_ = V(goal) - Vec3(0.f, d.heightOffset, 0.f);
    hasDestination_ = true;
    hasPath_ = true;
    UpdateRemaining();
    return true;
}

bool NavMeshAgent::SetDestination(const Vec3& target) {
    if (!isActiveAndEnabled() || !system_) return false;
    // Attach returns at once while surface_ is set, so a stale surface has to be dropped before it
    // is asked for a new one.
    if (surface_ && (!system_->IsLive(surface_) || surface_->generation() != generation_ || !surface_->data())) {
        surface_ = nullptr;
        index_ = -1;
    }
    if (!surface_ && !Attach(*system_)) return false;
    return Plan(target);
}

void NavMeshAgent::ResetPath() {
    if (surface_ && system_ && system_->IsLive(surface_) && surface_->generation() == generation_ && surface_->data())
        surface_->data()->crowd->resetMoveTarget(index_);
    hasPath_ = false;
    hasDestination_ = false;
    remaining_ = 0.f;
}

bool NavMeshAgent::Warp(const Vec3& position) {
    if (!system_) {
        transform().SetPosition(position);
        return false;
    }
    Detach(*system_);
    // The flags are cleared before Attach, which would otherwise plan the old destination from the
    // new place. The transform is also set first, because Attach reads its position.
    hasPath_ = false;
    hasDestination_ = false;
    remaining_ = 0.f;
    transform().SetPosition(position);
    return Attach(*system_);
}

// Adds up the legs from the agent through the corners of its corridor: from (0, 0) by (3, 0) to
// (3, 4) gives 3 + 4 = 7. No corners gives 0, which AfterCrowd treats as arrival. The caller must
// have checked that the surface still has its data.
void NavMeshAgent::UpdateRemaining() {
    if (!hasPath_ || !surface_) return;
    detail::NavMeshData& d = *surface_->data();
    dtCrowdAgent* ag = d.crowd->getEditableAgent(index_);
    float corners[kMaxCorners * 3];
    unsigned char flags[kMaxCorners];
    dtPolyRef polys[kMaxCorners];
    int n = ag->corridor.findCorners(corners, flags, polys, kMaxCorners, d.query, d.crowd->getFilter(0));
    const Vec3 lift(0.f, d.heightOffset, 0.f);
    Vec3 prev = V(ag->npos) - lift;
    float len = 0.f;
    for (int i = 0; i < n; ++i) {
        Vec3 c = V(&corners[i * 3]) - lift;
        len += glm::distance(prev, c);
        prev = c;
    }
    // A full buffer without the end flag means more corners follow; the rest is taken as a
    // straight line, so the result may be shorter than the real path.
    if (n == kMaxCorners && !(flags[n - 1] & DT_STRAIGHTPATH_END)) len += glm::distance(prev, destination_);
    remaining_ = len;
}

void NavMeshAgent::BeforeCrowd(NavSystem& system) {
    if (surface_ && (!system.IsLive(surface_) || surface_->generation() != generation_ || !surface_->data())) {
        surface_ = nullptr;  // that crowd is gone with its mesh
        index_ = -1;
    }
    if (!surface_ && !Attach(system)) return;
    dtCrowd& crowd = *surface_->data()->crowd;
    // Only changed settings are pushed to the crowd; applied_ remembers what it was last given.
    Applied now{radius, height, speed, acceleration, isStopped, obstacleAvoidanceType};
    if (now.radius != applied_.radius || now.height != applied_.height || now.speed != applied_.speed ||
        now.acceleration != applied_.acceleration || now.stopped != applied_.stopped ||
        now.avoidance != applied_.avoidance) {
        dtCrowdAgentParams p = MakeParams(*this);
        crowd.updateAgentParameters(index_, &p);
        applied_ = now;
    }
    // Moved by someone else (a reset, a tween, a push): continue from there.
    if (updatePosition && transform().version() != writtenVersion_) {
        const dtCrowdAgent* ag = crowd.getAgent(index_);
        Vec3 p = transform().position() - Vec3(0.f, baseOffset, 0.f);
        Vec3 d = p - (V(ag->npos) - Vec3(0.f, surface_->data()->heightOffset, 0.f));
        // Small sideways shifts and height differences up to the agent's height are tolerated. A
        // shift of 0.06 in x and 0.08 in z makes 0.1 and re-places the agent; 0.03 in x alone does
        // not.
        if (std::sqrt(d.x * d.x + d.z * d.z) > kMovedDistance || std::fabs(d.y) > height) {
            bool replan = hasPath_;
            // Copied because Attach may plan by itself and overwrite destination_ with the end of
            // the path it found.
            Vec3 dest = destination_;
            Detach(system);
            if (Attach(system) && replan) Plan(dest);
        }
        writtenVersion_ = transform().version();
    }
}

Vec3 NavMeshAgent::StepToward(const Vec3& from, const Vec3& to) const {
    Vec3 flat(to.x - from.x, 0.f, to.z - from.z);
    const float length = std::sqrt(flat.x * flat.x + flat.z * flat.z);
    // So short a step has no usable direction to divide out.
    if (length < 1e-4f) return to;
    const Vec3 dir = flat / length;
    // A ball in the upper half of the agent, clear of low kerbs beside its way, cast from one
    // ball back so that it starts clear of a wall the body is pressed against (the body itself
    // is on a layer of its own). The object stops one agent radius short of what the ball meets;
    // a body already that close takes no step further in.
    const float ball = std::min(radius, height * 0.25f);
    // With radius 0.5, height 2 and no baseOffset, the ball has radius 0.5 and its centre is 1.5
    // above the feet. It sweeps from 1.0 to 2.0, and anything lower passes beneath it.
    const Vec3 origin = from + Vec3(0.f, height * 0.75f - baseOffset, 0.f) - dir * ball;
    RaycastHit hit;
    if (!PhysicsWorld::Of(gameObject().scene().world())
             .SphereCast(origin, ball, dir, length + radius, blockingLayers, &hit,
                         QueryTriggerInteraction::Ignore))
        return to;
    // Starting one ball back makes the hit distance equal to the gap between the object and a wall
    // met head-on. A wall 0.8 ahead with radius 0.5 allows 0.8 - 0.5 - 0.01 = 0.29; one 0.4 ahead
    // gives a negative value, clamped to 0.
    const float allowed = std::clamp(hit.distance - radius - 0.01f, 0.f, length);
    return Vec3(from.x + dir.x * allowed, to.y, from.z + dir.z * allowed);
}

void NavMeshAgent::AfterCrowd(float dt) {
    if (!surface_ || !surface_->data()) return;
    dtCrowd& crowd = *surface_->data()->crowd;
    const dtCrowdAgent* ag = crowd.getAgent(index_);
    if (!ag || !ag->active) return;
    Vec3 pos = V(ag->npos) - Vec3(0.f, surface_->data()->heightOffset, 0.f);
    velocity_ = V(ag->vel);
    Transform& t = transform();
    if (updatePosition) {
        Vec3 p = pos + Vec3(0.f, baseOffset, 0.f);
        if (blockingLayers.bits != 0) p = StepToward(t.position(), p);
        if (t.position() != p) t.SetPosition(p);
    }
    Vec3 flat(velocity_.x, 0.f, velocity_.z);
    // Below about 0.001 metres per second the heading means nothing, so the object keeps its
    // rotation.
    if (updateRotation && glm::dot(flat, flat) > 1e-6f) {
        Quat want = LookRotation(flat);
        // At 120 degrees per second and a dt of 1/60 the object turns by at most 2 degrees.
        Quat now = RotateTowards(t.rotation(), want, angularSpeed * dt);
        if (QuatAngle(now, t.rotation()) > 1e-4f) t.SetRotation(now);
    }
    // Taken after both writes, so the agent's own step does not look like an outside move in the
    // next BeforeCrowd.
    writtenVersion_ = t.version();
    if (!hasPath_) {
        remaining_ = hasDestination_ ? glm::distance(pos, destination_) : 0.f;
        return;
    }
    if (ag->targetState == DT_CROWDAGENT_TARGET_FAILED) {
        hasPath_ = false;
        return;
    }
    if (ag->targetState != DT_CROWDAGENT_TARGET_VALID) return;  // the crowd is replanning
    UpdateRemaining();
    // With a stoppingDistance of 0 the path still ends within 0.05. Only hasPath_ is cleared: the
    // destination stays, so the straight distance is reported from then on.
    if (remaining_ <= std::max(stoppingDistance, kArriveDistance)) {
        crowd.resetMoveTarget(index_);
        hasPath_ = false;
    }
}

}  // namespace engine
