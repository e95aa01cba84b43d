#pragma once
// An off-screen colour target (RGBA, 8 bits a channel) with an optional depth buffer. GL objects
// are made on first use; headless runs never make any. Image effects read and write these.
#include <cstdint>

namespace engine {

class RenderTexture {
public:
    RenderTexture() = default;
    RenderTexture(int width, int height, int depthBits = 24);
    RenderTexture(const RenderTexture&) = delete;
    RenderTexture& operator=(const RenderTexture&) = delete;
    RenderTexture(RenderTexture&& other) noexcept;
    ~RenderTexture();

    int width() const { return width_; }
    int height() const { return height_; }
    int depth() const { return depthBits_; }
    // Changes the size (the GL objects are remade on next use).
    void Resize(int width, int height);
    bool filterLinear = true;
    void Release();  // frees the GL objects now

    // Pooled targets for effects that need scratch space within one frame.
    static RenderTexture* GetTemporary(int width, int height, int depthBits = 0);
    static void ReleaseTemporary(RenderTexture* rt);

    // The window's own frame buffer (the last image effect of a camera draws straight into it).
    // It cannot be sampled.
    bool isScreen() const { return screen_; }
    static RenderTexture MakeScreenTarget(int width, int height);

    // GL slot of the backend: frame buffer, colour texture, depth texture.
    mutable std::uint32_t gpuFbo = 0, gpuColor = 0, gpuDepth = 0;
    mutable std::uint32_t gpuGeneration = 0;
    mutable int gpuWidth = 0, gpuHeight = 0;

private:
    int width_ = 0, height_ = 0, depthBits_ = 24;
    bool screen_ = false;
};

}  // namespace engine
