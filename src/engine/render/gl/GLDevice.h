#pragma once
// The GL side of the renderer for one context: programs, uploaded meshes and textures, render
// targets, a streaming vertex buffer and a small state cache. Made by the window with its
// context; GLDevice::Current() is nullptr when there is none (headless).
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>  // WebGL 2
#else
#include <epoxy/gl.h>
#endif

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Shader.h"

namespace engine {

class Material;
class Mesh;
class RenderTexture;
class Texture;

// Uniforms the engine sets itself (not material properties).
enum class EngineUniform {
    Model, ViewProj, NormalMatrix, CameraPos, LightDir, LightColor, Ambient, FogColor, FogParams,
    ScreenSize, InvViewProj, AlphaTexture, HeightFog, HeightFogBand, Count
};

struct GLProgram {
    GLuint id = 0;
    bool ok = false;
    unsigned shaderRevision = 0;
    int fogMode = -1;  // the FOG_MODE it was built for; -1: its shader has no fog
    GLint engine[int(EngineUniform::Count)];
    std::vector<GLint> props;  // by property id; -1 none
    std::vector<GLint> propST; // "<texture>_ST" by property id; -1 none
    std::vector<GLenum> types; // GL uniform type by property id; 0 none
    GLint depthTexture = -1;   // "_CameraDepthTexture"
    GLint mainTexelSize = -1;  // "_MainTex_TexelSize"
    std::uint64_t frameStamp = 0;  // per-frame uniforms sent for this stamp
    const Material* lastMaterial = nullptr;
    std::uint64_t lastMaterialRevision = 0;
    GLint Prop(int id) const { return id >= 0 && id < int(props.size()) ? props[std::size_t(id)] : -1; }
    GLenum Type(int id) const { return id >= 0 && id < int(types.size()) ? types[std::size_t(id)] : 0; }
};

// Vertex of the streaming buffer (particles, trails, sprites, overlay, debug lines).
struct DynVertex {
    Vec3 position;
    Vec2 uv;
    Vec4 color;
};

class GLDevice {
public:
    GLDevice();
    ~GLDevice();
    GLDevice(const GLDevice&) = delete;
    GLDevice& operator=(const GLDevice&) = delete;

    static GLDevice* Current();
    std::uint32_t generation() const { return generation_; }

    // The window's whole backbuffer, and the part of it a frame is drawn into (the play area:
    // all of it, or less with bars at the sides). The window is bound with the play area as
    // its viewport.
    void SetDrawableSize(int w, int h) { drawableW_ = w; drawableH_ = h; view_ = {0, 0, w, h}; }
    void SetViewRect(int x, int y, int w, int h) { view_ = {x, y, w, h}; }
    int drawableWidth() const { return drawableW_; }
    int drawableHeight() const { return drawableH_; }
    struct ViewRect { int x = 0, y = 0, width = 0, height = 0; };
    const ViewRect& viewRect() const { return view_; }

    enum class Variant { Main, Outline };
    GLProgram* Program(const Shader& shader, Variant v = Variant::Main);
    // The distance fog the world programs are built for (0 off, 1 linear, 2 exp, 3 exp2); a
    // program built for another mode is rebuilt when next asked for.
    void SetFogMode(int mode) { fogMode_ = mode; }
    int fogMode() const { return fogMode_; }
    GLProgram* OverlayProgram();
    GLProgram* LineProgram();
    // Builds a program and draws one small triangle with it into `target` in the state the
    // frame draws it in, so a driver that compiles its code at first draw (llvmpipe) has done
    // so before the program is needed. False if the program does not build.
    bool WarmProgram(const Shader& shader, Variant v, const RenderTexture& target);

    // Upload on demand (and again after a change); returns the GL names.
    // coverage: the picture's alpha alone, one channel (read as red), for glyphs and masks.
    GLuint TextureName(const Texture& t, bool coverage = false);
    void BindMesh(const Mesh& m);
    void EnsureTarget(const RenderTexture& rt);
    void BindTarget(const RenderTexture* rt);  // nullptr: the window
    void ReleaseTexture(const Texture& t);
    void ReleaseMesh(const Mesh& m);
    void ReleaseTarget(const RenderTexture& rt);

    GLuint whiteTexture() const { return white_; }
    GLuint blackTexture() const { return black_; }
    GLuint emptyVao() const { return emptyVao_; }

    // Streams vertices; returns the first vertex index in the bound dynamic VAO.
    GLint UploadDynamic(const std::vector<DynVertex>& v);
    void BindDynamic();

    // State cache.
    void UseProgram(GLuint id);
    void SetBlend(BlendMode b);
    void SetDepth(bool test, bool write);
    void SetCull(CullMode c);
    void BindTexture(int unit, GLuint tex);
    void BindVao(GLuint vao);
    void SetScissor(bool on, int x = 0, int y = 0, int w = 0, int h = 0);
    void ResetStateCache();

    // Sends a material's properties to a program (textures from unit `firstUnit` on).
    void ApplyMaterial(GLProgram& p, const Material& m, int firstUnit, bool skipMainTex);

    int drawCalls = 0;
    std::uint64_t frameStamp = 1;
    static std::string lastError;  // the last shader compile/link error

private:
    GLProgram* Build(const std::string& key, const std::string& vs, const std::string& fs, unsigned revision);
    std::map<std::pair<const Shader*, int>, std::unique_ptr<GLProgram>> programs_;
    std::unique_ptr<GLProgram> overlay_, line_;
    std::uint32_t generation_;
    int drawableW_ = 0, drawableH_ = 0;
    ViewRect view_;
    int fogMode_ = 0;
    std::vector<std::uint8_t> coverageScratch_;
    GLuint white_ = 0, black_ = 0, emptyVao_ = 0, dynVao_ = 0, dynVbo_ = 0;
    static constexpr std::size_t kDynMinBytes = 1024 * 1024;
    std::size_t dynCapacity_ = 0, dynOffset_ = 0;  // ring of whole DynVertex slots
    // Cache.
    GLuint program_ = 0, vao_ = 0;
    int blend_ = -1, cull_ = -1, depthTest_ = -1, depthWrite_ = -1, scissor_ = -1;
    GLuint textures_[16] = {};
    int activeUnit_ = -1;
};

}  // namespace engine
