/*
 * Describes off-screen targets and recycles temporary ones. An object holds the wanted size and
 * the handles of its GL objects; the GL work is left to GLDevice. Temporaries come from one pool
 * for the whole process, which owns them, so callers hand them back with ReleaseTemporary and
 * never delete them.
 */
#include "engine/render/RenderTexture.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/render/gl/GLDevice.h"

namespace engine {

RenderTexture::RenderTexture(int width, int height, int depthBits)
    : width_(std::max(width, 1)), height_(std::max(height, 1)), depthBits_(depthBits) {}

RenderTexture::RenderTexture(RenderTexture&& other) noexcept
    : filterLinear(other.filterLinear), gpuFbo(other.gpuFbo), gpuColor(other.gpuColor), gpuDepth(other.gpuDepth),
      gpuGeneration(other.gpuGeneration), gpuWidth(other.gpuWidth), gpuHeight(other.gpuHeight),
      width_(other.width_), height_(other.height_), depthBits_(other.depthBits_), screen_(other.screen_) {
    // The handles now belong to the new object; zeroing them keeps the old one's destructor from
    // freeing them.
    other.gpuFbo = other.gpuColor = other.gpuDepth = 0;
}

RenderTexture::~RenderTexture() { Release(); }

RenderTexture RenderTexture::MakeScreenTarget(int width, int height) {
    RenderTexture rt(width, height, 0);
    rt.screen_ = true;
    return rt;
}

void RenderTexture::Resize(int width, int height) {
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
}

void RenderTexture::Release() {
    // A screen target stands for the window's frame buffer, which is not its to free.
    if (screen_) return;
    if (GLDevice* d = GLDevice::Current(); d && gpuFbo) d->ReleaseTarget(*this);
    // The handles are forgotten even when no GL context is current.
    gpuFbo = gpuColor = gpuDepth = 0;
}

namespace {
struct Pool {
    struct Entry {
        // Held by pointer so that growing the vector does not move textures already handed out.
        std::unique_ptr<RenderTexture> rt;
        bool inUse = false;
    };
    std::vector<Entry> entries;
};
Pool& ThePool() {
    static Pool p;
    return p;
}
}  // namespace

// Reuses a free entry only on an exact match: a free 256 by 256 target with 24 depth bits does not
// serve a request for 0 bits. The contents are whatever the last user left.
RenderTexture* RenderTexture::GetTemporary(int width, int height, int depthBits) {
    auto& pool = ThePool();
    for (auto& e : pool.entries)
        if (!e.inUse && e.rt->width() == width && e.rt->height() == height && e.rt->depth() == depthBits) {
            e.inUse = true;
            return e.rt.get();
        }
    pool.entries.push_back({std::make_unique<RenderTexture>(width, height, depthBits), true});
    return pool.entries.back().rt.get();
}

// Only marks the entry free, keeping its GL objects for the next taker; a pointer from outside the
// pool is ignored.
void RenderTexture::ReleaseTemporary(RenderTexture* rt) {
    for (auto& e : ThePool().entries)
        if (e.rt.get() == rt) e.inUse = false;
}

}  // namespace engine
