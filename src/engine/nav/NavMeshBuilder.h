#pragma once
// Recast build of a Detour mesh from world triangles. Private to the navigation module.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine::detail {

struct NavMeshData;

struct NavBuildSettings {
    float agentRadius = 0.5f;   // metres
    float agentHeight = 2.f;    // metres
    float agentClimb = 0.4f;    // metres a step may rise
    float agentSlope = 45.f;    // degrees
    float cellSize = 0.3f;      // metres per voxel across
    float cellHeight = 0.15f;   // metres per voxel up
    int tileSize = 64;          // voxels per tile side
    float minRegionArea = 2.f;  // square metres; smaller islands are dropped
    int threads = 0;            // 0: as many as useful, at most the CPUs the process may use
};

// An upright box whose inside is not floor (the footprint is marked unwalkable from just below
// its bottom to just below its top, so its top stays walkable).
struct NavBlockVolume {
    Vec3 corners[4];  // footprint, in order around it
    float minY = 0.f;
    float maxY = 0.f;
};

struct NavBuildInput {
    std::vector<Vec3> triangles;  // three per triangle, wound so the normal points out
    std::vector<NavBlockVolume> volumes;
};

// Builds the mesh with its query object; nullptr (and `error`) when nothing walkable was found.
std::unique_ptr<NavMeshData> BuildNavMesh(const NavBuildInput& input, const NavBuildSettings& settings,
                                          std::string& error);

}  // namespace engine::detail
