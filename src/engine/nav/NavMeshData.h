#pragma once
// The Detour side of one built surface: the mesh, a query object and the crowd of its agents.
// Private to the navigation module.
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

namespace engine::detail {

struct NavMeshData {
    NavMeshData() = default;
    ~NavMeshData() {
        dtFreeCrowd(crowd);
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
    }
    NavMeshData(const NavMeshData&) = delete;
    NavMeshData& operator=(const NavMeshData&) = delete;

    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtCrowd* crowd = nullptr;
    int crowdCapacity = 0;
    dtQueryFilter filter;
    int polyCount = 0;
    int tileCount = 0;
    int buildThreads = 0;  // threads the build used
    // Recast lifts its detail heights one voxel above the floor it found; positions read from
    // the mesh subtract this to stand on the floor.
    float heightOffset = 0.f;
};

}  // namespace engine::detail
