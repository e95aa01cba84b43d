#pragma once
// Walks its object over the nearest built NavMeshSurface (DetourCrowd steering, with avoidance
// between the agents of one surface). After each frame's Update the agent moves its object
// along its path and turns it toward its motion at angularSpeed. Paths are found at once:
// pathPending is always false.
//
// An enabled agent attaches to the surface under it (snapping its object onto the mesh); a
// disabled one does nothing and forgets its path. When the surface is rebuilt the agent
// re-attaches and plans its destination again. Moving the object by its transform places the
// agent there.
#include "engine/core/Component.h"
#include "engine/core/Layers.h"
#include "engine/core/Math.h"

namespace engine {

class NavMeshSurface;
class NavSystem;

enum class ObstacleAvoidanceType { None, LowQuality, MediumQuality, GoodQuality, HighQuality };

class NavMeshAgent : public Component {
public:
    static constexpr const char* kTypeName = "NavMeshAgent";
    static void Reflect(TypeBuilder<NavMeshAgent>& t);
    ~NavMeshAgent() override;

    float speed = 3.5f;            // metres per second at most
    float acceleration = 8.f;      // metres per second squared at most
    float angularSpeed = 120.f;    // degrees per second of turning
    float stoppingDistance = 0.f;  // the path ends this far from the destination
    float radius = 0.5f;
    float height = 2.f;
    float baseOffset = 0.f;        // the object's origin sits this far above the mesh
    bool updatePosition = true;
    bool updateRotation = true;
    ObstacleAvoidanceType obstacleAvoidanceType = ObstacleAvoidanceType::HighQuality;
    bool isStopped = false;        // keeps the path but brakes to a halt
    // Colliders on these layers stop the object's step one radius short instead of letting it
    // pass: each step is swept with a ball in the agent's upper half, so even a long frame cannot
    // step through a thin wall the mesh does not know of (one raised after the build), while low
    // kerbs beside the way pass under the ball. None by default: the object moves freely.
    LayerMask blockingLayers;

    // Plans a path to the point of the mesh nearest `target` and starts walking it. False when
    // the agent is disabled, not on a mesh, or no mesh point is near the target.
    bool SetDestination(const Vec3& target);
    Vec3 destination() const { return destination_; }
    void ResetPath();
    bool hasPath() const { return hasPath_; }
    bool pathPending() const { return false; }
    // Along the path from the agent to its end; the straight distance once it has arrived.
    float remainingDistance() const { return remaining_; }
    Vec3 velocity() const { return velocity_; }
    // Moves the agent (and its object) to the mesh point nearest `position`; clears the path.
    bool Warp(const Vec3& position);
    bool isOnNavMesh() const { return surface_ != nullptr; }
    NavMeshSurface* surface() const { return surface_; }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class NavSystem;
    struct Applied {
        float radius = -1, height = -1, speed = -1, acceleration = -1;
        bool stopped = false;
        ObstacleAvoidanceType avoidance = ObstacleAvoidanceType::None;
    };
    bool Attach(NavSystem& system);
    void Detach(NavSystem& system);
    bool Plan(const Vec3& target);
    void BeforeCrowd(NavSystem& system);
    void AfterCrowd(float dt);
    Vec3 StepToward(const Vec3& from, const Vec3& to) const;
    void UpdateRemaining();

    NavSystem* system_ = nullptr;
    NavMeshSurface* surface_ = nullptr;
    unsigned generation_ = 0;
    int index_ = -1;
    Applied applied_;
    bool hasDestination_ = false;
    bool hasPath_ = false;
    Vec3 destination_{0.f};
    Vec3 velocity_{0.f};
    float remaining_ = 0.f;
    unsigned writtenVersion_ = 0;
};

}  // namespace engine
