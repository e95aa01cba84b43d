/*
 * Turns a soup of world triangles into a tiled Detour mesh with a query object ready for use.
 * BuildNavMesh checks the input, lays a grid of square tiles over its bounds and lets one or more
 * threads draw tile numbers from a shared counter. Each thread owns a TileBuilder, which runs the
 * Recast steps for one tile after another and leaves the serialised bytes in that tile's result
 * slot. After the threads are joined, the calling thread alone adds the tiles to the mesh, which
 * takes over their memory.
 */
#include "engine/nav/NavMeshBuilder.h"
#include "engine/platform/Cpus.h"
#include "engine/platform/StartupTimings.h"

#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

#include "engine/nav/NavMeshData.h"

namespace engine::detail {

namespace {

constexpr unsigned short kWalkFlag = 1;
// Six is also Detour's own limit per polygon; dtCreateNavMeshData refuses a larger value.
constexpr int kMaxVertsPerPoly = 6;

// Output of one tile. Null data is normal for a tile with nothing to walk on, so failure is
// recorded separately. Detour allocates the buffer, and whoever holds it must pass it to a mesh or
// release it with dtFree.
struct TileResult {
    int x = 0, y = 0;
    unsigned char* data = nullptr;
    int size = 0;
};

// One tile's Recast pipeline. Tiles overlap by a border so neighbouring tiles agree on edges.
class TileBuilder {
public:
    TileBuilder(const NavBuildInput& in, const NavBuildSettings& s, const float* origin, float maxY)
        : in_(in), s_(s), ctx_(false) {
        origin_[0] = origin[0];
        origin_[1] = origin[1];
        origin_[2] = origin[2];
        maxY_ = maxY;
        cfg_.cs = s.cellSize;
        cfg_.ch = s.cellHeight;
        cfg_.walkableSlopeAngle = s.agentSlope;
        // Metres become whole voxels, rounded against the agent: height and radius up, climb down.
        // With the default settings a height of 2 / 0.15 gives 14, a climb of 0.4 / 0.15 gives 2
        // and a radius of 0.5 / 0.3 gives 2.
        cfg_.walkableHeight = std::max(3, int(std::ceil(s.agentHeight / s.cellHeight)));
        cfg_.walkableClimb = std::max(0, int(std::floor(s.agentClimb / s.cellHeight)));
        cfg_.walkableRadius = std::max(0, int(std::ceil(s.agentRadius / s.cellSize)));
        cfg_.maxEdgeLen = int(12.f / s.cellSize);
        cfg_.maxSimplificationError = 1.3f;
        cfg_.minRegionArea = std::max(0, int(s.minRegionArea / (s.cellSize * s.cellSize)));
        cfg_.mergeRegionArea = 400;
        cfg_.maxVertsPerPoly = kMaxVertsPerPoly;
        cfg_.tileSize = s.tileSize;
        // The border must exceed the erosion radius, or the cut edge of the tile would be eroded
        // as if it were a wall. The defaults give 2 + 3 = 5 voxels, so the grid is 64 + 2 * 5 = 74
        // across.
        cfg_.borderSize = cfg_.walkableRadius + 3;
        cfg_.width = cfg_.tileSize + cfg_.borderSize * 2;
        cfg_.height = cfg_.tileSize + cfg_.borderSize * 2;
        cfg_.detailSampleDist = s.cellSize * 6.f;
        cfg_.detailSampleMaxError = s.cellHeight;
        walkableCos_ = std::cos(s.agentSlope * kDeg2Rad);
    }

    // Returns true with `out` untouched when the tile is empty. One builder serves many tiles in
    // turn, so the scratch lists are cleared here and the Recast objects are released after each
    // run, failed or not.
    bool Build(int tx, int ty, TileResult& out) {
        const float tcs = float(cfg_.tileSize) * cfg_.cs;
        float bmin[3] = {origin_[0] + float(tx) * tcs, origin_[1], origin_[2] + float(ty) * tcs};
        float bmax[3] = {bmin[0] + tcs, maxY_, bmin[2] + tcs};
        // With the defaults and an origin at x = 0, tile 1 spans 19.2 to 38.4 and is padded by 5 *
        // 0.3 = 1.5 to 17.7 to 39.9.
        const float pad = float(cfg_.borderSize) * cfg_.cs;
        bmin[0] -= pad;
        bmin[2] -= pad;
        bmax[0] += pad;
        bmax[2] += pad;

        verts_.clear();
        areas_.clear();
        const std::size_t ntris = in_.triangles.size() / 3;
        for (std::size_t i = 0; i < ntris; ++i) {
            const Vec3* t = &in_.triangles[i * 3];
            float minx = std::min({t[0].x, t[1].x, t[2].x}), maxx = std::max({t[0].x, t[1].x, t[2].x});
            float minz = std::min({t[0].z, t[1].z, t[2].z}), maxz = std::max({t[0].z, t[1].z, t[2].z});
            if (maxx < bmin[0] || minx > bmax[0] || maxz < bmin[2] || minz > bmax[2]) continue;
            Vec3 n = glm::cross(t[1] - t[0], t[2] - t[0]);
            float len = glm::length(n);
            // A triangle without area has no normal, and the division below would be by zero.
            if (len <= 0.f) continue;
            // With a 45 degree limit the cosine is about 0.707: a 30 degree slope (0.866) passes,
            // a 60 degree one (0.5) does not. Steep and downward faces are still rasterised, so
            // they block the way as walls and ceilings.
            areas_.push_back(n.y / len > walkableCos_ ? RC_WALKABLE_AREA : RC_NULL_AREA);
            for (int k = 0; k < 3; ++k) verts_.insert(verts_.end(), {t[k].x, t[k].y, t[k].z});
        }
        if (areas_.empty()) return true;

        bool ok = Run(bmin, bmax, tx, ty, out);
        Release();
        return ok;
    }

private:
    bool Run(const float* bmin, const float* bmax, int tx, int ty, TileResult& out) {
        solid_ = rcAllocHeightfield();
        if (!solid_ || !rcCreateHeightfield(&ctx_, *solid_, cfg_.width, cfg_.height, bmin, bmax, cfg_.cs, cfg_.ch))
            return false;
        if (!rcRasterizeTriangles(&ctx_, verts_.data(), areas_.data(), int(areas_.size()), *solid_, cfg_.walkableClimb))
            return false;
        // The order matters: the first filter can make low obstacles walkable again, and the next
        // two must then be able to reject those that are ledges or lack headroom.
        rcFilterLowHangingWalkableObstacles(&ctx_, cfg_.walkableClimb, *solid_);
        rcFilterLedgeSpans(&ctx_, cfg_.walkableHeight, cfg_.walkableClimb, *solid_);
        rcFilterWalkableLowHeightSpans(&ctx_, cfg_.walkableHeight, *solid_);

        chf_ = rcAllocCompactHeightfield();
        if (!chf_ || !rcBuildCompactHeightfield(&ctx_, cfg_.walkableHeight, cfg_.walkableClimb, *solid_, *chf_))
            return false;
        rcFreeHeightField(solid_);
        // Cleared so that Release does not free it a second time.
        solid_ = nullptr;

        // The floor inside a closed box is open space to Recast; it is not somewhere to walk.
        for (const NavBlockVolume& v : in_.volumes) {
            float poly[12];
            float minx = 1e30f, maxx = -1e30f, minz = 1e30f, maxz = -1e30f;
            for (int k = 0; k < 4; ++k) {
                poly[k * 3 + 0] = v.corners[k].x;
                poly[k * 3 + 1] = v.minY;
                poly[k * 3 + 2] = v.corners[k].z;
                minx = std::min(minx, v.corners[k].x);
                maxx = std::max(maxx, v.corners[k].x);
                minz = std::min(minz, v.corners[k].z);
                maxz = std::max(maxz, v.corners[k].z);
            }
            if (maxx < bmin[0] || minx > bmax[0] || maxz < bmin[2] || minz > bmax[2]) continue;
            // Only x and z of the footprint count here; the height range comes from minY and maxY.
            // Marking comes before the erosion so that the agent's radius is also kept clear
            // around these footprints.
            rcMarkConvexPolyArea(&ctx_, poly, 4, v.minY, v.maxY, RC_NULL_AREA, *chf_);
        }

        if (!rcErodeWalkableArea(&ctx_, cfg_.walkableRadius, *chf_)) return false;
        if (!rcBuildLayerRegions(&ctx_, *chf_, cfg_.borderSize, cfg_.minRegionArea)) return false;

        cset_ = rcAllocContourSet();
        if (!cset_ || !rcBuildContours(&ctx_, *chf_, cfg_.maxSimplificationError, cfg_.maxEdgeLen, *cset_))
            return false;
        // Nothing walkable survived. This counts as success and leaves the tile without data.
        if (cset_->nconts == 0) return true;

        pmesh_ = rcAllocPolyMesh();
        if (!pmesh_ || !rcBuildPolyMesh(&ctx_, *cset_, cfg_.maxVertsPerPoly, *pmesh_)) return false;
        dmesh_ = rcAllocPolyMeshDetail();
        if (!dmesh_ || !rcBuildPolyMeshDetail(&ctx_, *pmesh_, *chf_, cfg_.detailSampleDist,
                                              cfg_.detailSampleMaxError, *dmesh_))
            return false;
        if (pmesh_->npolys == 0) return true;
        // Detour stores vertex indices in 16 bits, with 0xffff reserved.
        if (pmesh_->nverts >= 0xffff) return false;

        // Detour's default filter rejects polygons without flags.
        for (int i = 0; i < pmesh_->npolys; ++i) {
            if (pmesh_->areas[i] == RC_WALKABLE_AREA) pmesh_->areas[i] = 0;
            pmesh_->flags[i] = kWalkFlag;
        }

        dtNavMeshCreateParams p{};
        p.verts = pmesh_->verts;
        p.vertCount = pmesh_->nverts;
        p.polys = pmesh_->polys;
        p.polyAreas = pmesh_->areas;
        p.polyFlags = pmesh_->flags;
        p.polyCount = pmesh_->npolys;
        p.nvp = pmesh_->nvp;
        p.detailMeshes = dmesh_->meshes;
        p.detailVerts = dmesh_->verts;
        p.detailVertsCount = dmesh_->nverts;
        p.detailTris = dmesh_->tris;
        p.detailTriCount = dmesh_->ntris;
        p.walkableHeight = s_.agentHeight;
        p.walkableRadius = s_.agentRadius;
        p.walkableClimb = s_.agentClimb;
        p.tileX = tx;
        p.tileY = ty;
        p.tileLayer = 0;
        // Recast has already taken the border off these bounds and off the vertices. The padded
        // box given to Run would shift the tile.
        rcVcopy(p.bmin, pmesh_->bmin);
        rcVcopy(p.bmax, pmesh_->bmax);
        p.cs = cfg_.cs;
        p.ch = cfg_.ch;
        p.buildBvTree = true;
        out.x = tx;
        out.y = ty;
        return dtCreateNavMeshData(&p, &out.data, &out.size);
    }

    // Safe to call after a run that stopped at any step: objects not yet made are null, which the
    // Recast free functions accept.
    void Release() {
        rcFreeHeightField(solid_);
        rcFreeCompactHeightfield(chf_);
        rcFreeContourSet(cset_);
        rcFreePolyMesh(pmesh_);
        rcFreePolyMeshDetail(dmesh_);
        solid_ = nullptr;
        chf_ = nullptr;
        cset_ = nullptr;
        pmesh_ = nullptr;
        dmesh_ = nullptr;
    }

    // Held by reference, so the input and settings must outlive the builder. Builders on several
    // threads share them and only read.
    const NavBuildInput& in_;
    const NavBuildSettings& s_;
    rcContext ctx_;
    rcConfig cfg_{};
    float origin_[3];
    float maxY_ = 0.f;
    float walkableCos_ = 0.f;
    std::vector<float> verts_;
    std::vector<unsigned char> areas_;
    rcHeightfield* solid_ = nullptr;
    rcCompactHeightfield* chf_ = nullptr;
    rcContourSet* cset_ = nullptr;
    rcPolyMesh* pmesh_ = nullptr;
    rcPolyMeshDetail* dmesh_ = nullptr;
};

// The smallest power of two not below v: 5 gives 8, 8 stays 8, and 0 gives 1.
unsigned NextPow2(unsigned v) {
    unsigned p = 1;
    while (p < v) p <<= 1;
    return p;
}

// Rounds down, so it is exact only for powers of two, which is what NextPow2 supplies.
unsigned Log2(unsigned v) {
    unsigned r = 0;
    while (v > 1) { v >>= 1; ++r; }
    return r;
}

}  // namespace

// Every early return sets `error` and drops `data`, whose destructor frees whatever was built so
// far. The crowd is left null.
std::unique_ptr<NavMeshData> BuildNavMesh(const NavBuildInput& in, const NavBuildSettings& s, std::string& error) {
    timings::Scope timing(timings::kNavigation);
    if (in.triangles.size() < 3) {
        error = "no solid colliders to build from";
        return nullptr;
    }
    // Written as !(x > 0) so that NaN is refused too.
    if (!(s.cellSize > 0.f) || !(s.cellHeight > 0.f) || s.tileSize < 8) {
        error = "cell size, cell height and tile size must be positive";
        return nullptr;
    }
    Vec3 lo(1e30f), hi(-1e30f);
    for (const Vec3& v : in.triangles) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    lo -= Vec3(s.cellSize, s.cellHeight, s.cellSize);
    lo.y = std::floor(lo.y / s.cellHeight) * s.cellHeight;  // whole-voxel heights land exactly
    // Headroom above the highest point. A flat floor at y = 0 would otherwise have a box of almost
    // no height; with the defaults it runs from -0.15 to 2.
    hi += Vec3(s.cellSize, s.agentHeight, s.cellSize);
    const float tcs = float(s.tileSize) * s.cellSize;
    const int tilesX = std::max(1, int(std::ceil((hi.x - lo.x) / tcs)));
    const int tilesZ = std::max(1, int(std::ceil((hi.z - lo.z) / tcs)));
    // Bits needed to number the tiles: 5 tiles round up to 8, which takes 3 bits. The cap at 14
    // hides larger counts, so the next check compares the real number.
    const unsigned tileBits = std::min(14u, Log2(NextPow2(unsigned(tilesX * tilesZ))));
    if (tileBits >= 14u && unsigned(tilesX * tilesZ) > (1u << 14)) {
        error = "the surface needs too many tiles; use a larger cell or tile size";
        return nullptr;
    }
    // Tile and polygon numbers share a 32-bit reference with a salt, for which Detour demands at
    // least 10 bits, leaving 22. With 3 tile bits, 19 remain: 524288 polygons per tile.
    const unsigned polyBits = 22u - tileBits;

    auto data = std::make_unique<NavMeshData>();
    data->heightOffset = s.cellHeight;
    data->mesh = dtAllocNavMesh();
    dtNavMeshParams params{};
    params.orig[0] = lo.x;
    params.orig[1] = lo.y;
    params.orig[2] = lo.z;
    params.tileWidth = tcs;
    params.tileHeight = tcs;
    params.maxTiles = int(1u << tileBits);
    params.maxPolys = int(1u << polyBits);
    if (!data->mesh || dtStatusFailed(data->mesh->init(&params))) {
        error = "Detour could not set up the mesh";
        return nullptr;
    }

    // Tiles are independent: build them side by side, add them in a fixed order.
    const int total = tilesX * tilesZ;
    std::vector<TileResult> results(static_cast<std::size_t>(total));
    // char rather than bool, because vector<bool> packs its elements into shared bytes and threads
    // writing neighbouring tiles would race.
    std::vector<char> failed(static_cast<std::size_t>(total), 0);
    std::atomic<int> next{0};
    const float origin[3] = {lo.x, lo.y, lo.z};
    auto work = [&] {
        TileBuilder builder(in, s, origin, hi.y);
        // The atomic increment gives each tile to exactly one thread, so the result slots need no
        // lock. Numbers run along x first: with tilesX = 3, i = 7 is tile (1, 2).
        for (int i = next++; i < total; i = next++)
            if (!builder.Build(i % tilesX, i / tilesX, results[std::size_t(i)])) failed[std::size_t(i)] = 1;
    };
#ifdef __EMSCRIPTEN__
    int threads = 1;  // no worker threads in the page
#else
    // Never more threads than the CPUs this process may use: on one or two cores a wider pool
    // only takes turns.
    int threads = s.threads > 0 ? s.threads : platform::UsableCpuCount();
#endif
    threads = std::clamp(threads, 1, std::min(total, 8));
    data->buildThreads = threads;
    if (threads == 1) {
        work();
    } else {
        std::vector<std::thread> pool;
        // Starts at 1 because the calling thread does a share of the work itself.
        for (int t = 1; t < threads; ++t) pool.emplace_back(work);
        work();
        // The results may be read only after this.
        for (auto& t : pool) t.join();
    }

    bool anyFailed = false;
    for (int i = 0; i < total; ++i) {
        TileResult& r = results[std::size_t(i)];
        anyFailed |= failed[std::size_t(i)] != 0;
        if (!r.data) continue;
        // On success the mesh owns the buffer; on failure it is still ours to free. The loop
        // carries on after a failure so that no later buffer is leaked.
        if (dtStatusFailed(data->mesh->addTile(r.data, r.size, DT_TILE_FREE_DATA, 0, nullptr))) {
            dtFree(r.data);
            anyFailed = true;
            continue;
        }
        ++data->tileCount;
    }
    if (anyFailed) {
        error = "Recast failed on a tile";
        return nullptr;
    }
    const dtNavMesh* mesh = data->mesh;
    for (int i = 0; i < mesh->getMaxTiles(); ++i) {
        const dtMeshTile* tile = mesh->getTile(i);
        if (tile && tile->header) data->polyCount += tile->header->polyCount;
    }
    // Every tile can succeed and still be empty, so this is tested apart from failure.
    if (data->polyCount == 0) {
        error = "nothing walkable for agents of this size";
        return nullptr;
    }
    data->query = dtAllocNavMeshQuery();
    // 2048 is the size of the search node pool, which bounds how far one path search can spread.
    if (!data->query || dtStatusFailed(data->query->init(data->mesh, 2048))) {
        error = "Detour could not set up path queries";
        return nullptr;
    }
    return data;
}

}  // namespace engine::detail
