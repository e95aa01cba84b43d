#pragma once
// A walkable mesh built from the solid colliders of this object and its children.
//
// What counts: enabled, non-trigger colliders on active objects whose layer is in layerMask,
// except colliders moved by the simulation (on a non-kinematic Rigidbody) and colliders of
// objects that carry a NavMeshAgent. Boxes, spheres and capsules become triangles; the floor
// inside an upright box is blocked, its top stays walkable. BuildNavMesh and RemoveData
// finish within the call. Agents standing on the surface re-attach to a rebuilt mesh by
// themselves (the build generation tells them it changed).
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Layers.h"
#include "engine/physics/Bounds.h"

namespace engine {

namespace detail { struct NavMeshData; }

class NavMeshSurface : public Component {
public:
    static constexpr const char* kTypeName = "NavMeshSurface";
    static void Reflect(TypeBuilder<NavMeshSurface>& t);
    NavMeshSurface();
    ~NavMeshSurface() override;

    float agentRadius = 0.5f;   // metres kept clear of walls
    float agentHeight = 2.f;    // metres of headroom needed
    float agentClimb = 0.4f;    // metres a step may rise
    float agentSlope = 45.f;    // steepest walkable slope, degrees
    // Voxel size across in metres; 0 picks one from the agent radius (at least 0.3).
    // Smaller is more exact and slower: a 40 x 40 stage at 0.3 builds in a few milliseconds.
    float cellSize = 0.f;
    float cellHeight = 0.f;     // voxel size up in metres; 0: half the cell size, capped by agentClimb
    int tileSize = 48;          // voxels per tile side; tiles are built in parallel
    float minRegionArea = 2.f;  // square metres; smaller walkable islands are dropped
    LayerMask layerMask{0xffffffffu};
    bool buildOnEnable = false;  // build when enabled if there is no mesh yet

    // Rebuilds from the current geometry. False (the reason in lastError()) when nothing
    // walkable was found; the surface then has no data.
    bool BuildNavMesh();
    void RemoveData();
    bool hasData() const { return data_ != nullptr; }
    // Bumped by every build and removal; agents compare it with the one they attached to.
    unsigned generation() const { return generation_; }
    int polygonCount() const;
    int tileCount() const;
    // Threads the last build ran on (0 without data).
    int buildThreads() const;
    const Bounds& buildBounds() const { return bounds_; }
    const std::string& lastError() const { return error_; }
    float effectiveCellSize() const;
    float effectiveCellHeight() const;

    void OnEnable() override;
    void OnDisable() override;

    // Used by the navigation system.
    detail::NavMeshData* data() const { return data_.get(); }
    // Makes room for more agents; agents re-attach (the generation changes).
    bool GrowCrowd();

private:
    bool MakeCrowd(int capacity);
    void BuildByName() { BuildNavMesh(); }
    std::unique_ptr<detail::NavMeshData> data_;
    unsigned generation_ = 0;
    Bounds bounds_;
    std::string error_;
};

}  // namespace engine
