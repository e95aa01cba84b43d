#pragma once
// Draws one frame of a RenderSystem with a GLDevice: cameras (sky, opaque, outlines,
// transparent, debug lines), image effects, then the overlay.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Mesh.h"
#include "engine/render/Overlay2D.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/gl/GLDevice.h"

namespace engine {

class Camera;
class Material;
class Mesh;
class MeshRenderer;
class RenderSystem;
class Shader;
class Texture;

class FrameRenderer {
public:
    explicit FrameRenderer(RenderSystem& system) : system_(system) {}
    ~FrameRenderer();
    FrameRenderer(const FrameRenderer&) = delete;
    FrameRenderer& operator=(const FrameRenderer&) = delete;
    void Render(GLDevice& d);
    // Warms the next program not yet built (GLDevice::WarmProgram): every registered shader
    // and its outline, then the overlay's. False once all are done.
    bool WarmNextProgram(GLDevice& d);

    // One full-screen pass of `material` (nullptr: copy) reading `source`, into the bound target.
    static void FullScreenPass(GLDevice& d, GLuint sourceColor, int sourceW, int sourceH, const Material* material);
    // The depth texture image effects of the camera being drawn may read (0: none).
    static GLuint effectDepth;
    // Full-screen passes drawn so far in the current frame.
    static int fullScreenPasses;

private:
    // The multisampled stand-in for the window that cameras draw into when the frame is drawn
    // multisampled; resolved into the window before the interface.
    struct Multisampled {
        GLuint fbo = 0, color = 0, depth = 0;
        int width = 0, height = 0, samples = 0;
        std::uint32_t generation = 0;
    };
    void BindScreen(GLDevice& d);
    bool EnsureMultisampled(GLDevice& d, int w, int h, int samples);
    void ReleaseMultisampled();
    Multisampled msaa_;
    GLuint screenFbo_ = 0;  // what "the screen" is for the cameras of this frame
    int screenW_ = 1, screenH_ = 1;

    struct View {
        Mat4 view{1.f}, proj{1.f}, viewProj{1.f}, invViewProj{1.f};
        Vec3 position{0.f}, right{1.f, 0.f, 0.f}, up{0.f, 1.f, 0.f}, forward{0.f, 0.f, 1.f};
        Vec4 planes[6];
        int width = 1, height = 1;
        Vec4 heightFog{0.f};      // rgb colour, a strength
        Vec2 heightFogBand{0.f};  // bottom, top
    };
    struct Item {
        const Material* material = nullptr;
        const Shader* shader = nullptr;
        int queue = 0;
        int sortingOrder = 0;
        bool dynamic = false;
        bool outline = false;
        const Mesh* mesh = nullptr;
        int submesh = 0;
        Mat4 model{1.f};
        int first = 0, count = 0;          // dynamic vertices
        const Texture* mainTexture = nullptr;  // sprite pictures replace the material's
        float distance = 0.f;
        float farDistance = 0.f;  // to the far side of the bounds (meshes)
        unsigned long long sequence = 0;
    };

    // One merged mesh for the static-batched renderers of one material and outline setting.
    struct StaticBatch {
        const Material* material = nullptr;
        bool outline = false;
        struct Part {
            const void* renderer = nullptr;  // identity only, never dereferenced
            const Mesh* mesh = nullptr;
            std::uint64_t meshRevision = 0;
            Mat4 model{1.f};
        };
        std::vector<Part> parts, frameParts;  // what the mesh holds; what this frame wants
        Mesh mesh;
        bool seen = false;
    };

    void RenderCamera(GLDevice& d, Camera& cam, int w, int h, bool first);
    // Files a static-batched renderer under its batch; false when it must draw alone.
    bool AddToStaticBatch(const MeshRenderer& r);
    void AddStaticBatches(const View& v);
    void Collect(const View& v);
    void DrawItems(GLDevice& d, const View& v, std::vector<Item*>& items, bool outlinePass);
    void DrawSky(GLDevice& d, const View& v);
    void DrawDebugLines(GLDevice& d, const View& v);
    void DrawOverlay(GLDevice& d, int w, int h);
    void SendPassUniforms(GLDevice& d, GLProgram& p, const View& v);
    bool Visible(const View& v, const Mesh& m, const Mat4& model) const;
    void AddQuad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& dd, Vec2 uv0, Vec2 uv1, const Color& col);

    RenderSystem& system_;
    std::vector<Item> items_;
    std::vector<Item*> opaque_, transparent_;
    std::vector<DynVertex> dyn_;
    GLint dynBase_ = 0;              // where dyn_ landed in the device's dynamic buffer
    std::vector<DynVertex> scratch_; // overlay and debug-line vertices, kept to reuse the memory
    std::vector<Quad2D> quads_;
    int viewX_ = 0, viewY_ = 0;  // the play area's corner in the window, this frame
    bool bars_ = false;          // the play area leaves part of the window to the bars
    std::vector<StaticBatch> batches_;
    RenderTexture cameraTarget_{1, 1, 24};
    RenderTexture warmTarget_{4, 4, 24};  // what warm-up draws go to, the camera's formats
    std::size_t warmNext_ = 0;
    RenderTexture ping_{1, 1, 0}, pong_{1, 1, 0};
    RenderTexture screen_ = RenderTexture::MakeScreenTarget(1, 1);
};

}  // namespace engine
