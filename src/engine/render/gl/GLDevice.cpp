/*
 * Turns shaders, textures, meshes and render targets into GL objects on first use, and remembers
 * the bound GL state so that repeated changes cost nothing. GL names live on the resources
 * themselves, stamped with the device's generation and the revision they were made from; a
 * mismatch in either leads to a new upload or build. A draw picks a program with Program, makes it
 * current with UseProgram, sends values with ApplyMaterial, then binds a mesh or uploads dynamic
 * vertices. State changes have to go through the setters here, or be followed by ResetStateCache,
 * because the setters skip calls the cache believes are redundant.
 */
#include "engine/render/gl/GLDevice.h"
#include "engine/platform/StartupTimings.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <tuple>

#include "engine/platform/Log.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture.h"

namespace engine {

// Text of the latest failed build, shader name first. A later successful build does not clear it.
std::string GLDevice::lastError;

namespace {

// A GL context is current on one thread: so is its device.
thread_local GLDevice* g_device = nullptr;
// Atomic because devices may be created on several threads, and two devices must not share a
// number.
std::atomic<std::uint32_t> g_generation{0};

#ifdef __EMSCRIPTEN__
// WebGL 2 speaks GLSL ES 3.0: the same sources with default precisions.
const char* kVersion = "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2D;\n";
#else
// GLSL wants the version before other code, so it is kept apart from the sources and put in front
// by WithVersion.
const char* kVersion = "#version 330 core\n";
#endif

// Default vertex stage for Mesh shaders that bring none of their own. The normal is passed on
// without normalizing, so its length can differ from 1 under scaling and interpolation.
// _MainTex_ST holds the tiling in xy and the offset in zw: a UV of 0.5 with tiling 4 and offset
// 0.25 becomes 2.25.
const char* kMeshVertex = R"(
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec3 a_Normal;
layout(location = 2) in vec2 a_UV;
layout(location = 3) in vec4 a_Color;
uniform mat4 u_Model;
uniform mat4 u_ViewProj;
uniform mat3 u_NormalMatrix;
uniform vec4 _MainTex_ST;
out vec3 v_WorldPos;
out vec3 v_Normal;
out vec2 v_UV;
out vec4 v_Color;
void main() {
    vec4 wp = u_Model * vec4(a_Position, 1.0);
    v_WorldPos = wp.xyz;
    v_Normal = u_NormalMatrix * a_Normal;
    v_UV = a_UV * _MainTex_ST.xy + _MainTex_ST.zw;
    v_Color = a_Color;
    gl_Position = u_ViewProj * wp;
}
)";

// Inverted hull: the back faces pushed out along the smoothed normal by a width in pixels
// (of a 960-pixel-high frame, so outlines keep their look at any window size).
const char* kOutlineVertex = R"(
layout(location = 0) in vec3 a_Position;
layout(location = 4) in vec3 a_SmoothNormal;
uniform mat4 u_Model;
uniform mat4 u_ViewProj;
uniform mat3 u_NormalMatrix;
uniform vec2 u_ScreenSize;
uniform float _OutlineWidth;
out vec3 v_WorldPos;
void main() {
    vec4 wp = u_Model * vec4(a_Position, 1.0);
    v_WorldPos = wp.xyz;
    vec4 clip = u_ViewProj * wp;
    vec3 n = normalize(u_NormalMatrix * a_SmoothNormal);
    vec2 dir = (u_ViewProj * vec4(n, 0.0)).xy * u_ScreenSize;
    float len = length(dir);
    dir = len > 1e-6 ? dir / len : vec2(0.0);
    float pixels = _OutlineWidth * u_ScreenSize.y / 960.0;
    clip.xy += dir * pixels * 2.0 / u_ScreenSize * clip.w;
    gl_Position = clip;
}
)";

// Fades the outline with the same distance and height values the world gets, so it does not stand
// out of the fog. In mode 1 with z = 10 and w = 50, a point 30 away keeps (50 - 30) / 40 = 0.5 of
// its colour. Height fog is mixed in afterwards: in a band from 0 to 4, a point at height 1 takes
// 0.75 of the strength. The 1e-4 floors keep an empty range from dividing by zero.
const char* kOutlineFragment = R"(
in vec3 v_WorldPos;
uniform vec4 _OutlineColor;
uniform vec3 u_CameraPos;
uniform vec3 u_FogColor;
uniform vec4 u_FogParams;
uniform vec4 u_HeightFog;
uniform vec2 u_HeightFogBand;
out vec4 o_Color;
void main() {
    // FOG_MODE as in the world shaders: the program is built for the fog in use.
    float visible = 1.0;
#if FOG_MODE == 3
    float f = u_FogParams.y * distance(u_CameraPos, v_WorldPos);
    visible = exp(-f * f);
#elif FOG_MODE == 2
    visible = exp(-u_FogParams.y * distance(u_CameraPos, v_WorldPos));
#elif FOG_MODE == 1
    visible = clamp((u_FogParams.w - distance(u_CameraPos, v_WorldPos)) / max(u_FogParams.w - u_FogParams.z, 1e-4), 0.0, 1.0);
#endif
    vec3 col = mix(u_FogColor, _OutlineColor.rgb, visible);
    float h = clamp((u_HeightFogBand.y - v_WorldPos.y) / max(u_HeightFogBand.y - u_HeightFogBand.x, 1e-4), 0.0, 1.0);
    o_Color = vec4(mix(col, u_HeightFog.rgb, h * u_HeightFog.a), 1.0);
}
)";

// Needs no vertex buffer: gl_VertexID 0, 1, 2 gives p = (0,0), (2,0), (0,2), hence corners
// (-1,-1), (3,-1), (-1,3). That one triangle covers the whole viewport, UVs run from 0 to 1 across
// the visible part, and there is no diagonal seam as with two triangles. The ids must start at 0.
const char* kFullScreenVertex = R"(
out vec2 v_UV;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    v_UV = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Same triangle trick as the full-screen stage, but with z = w = 1, so the sky lands exactly on
// the far plane. v_NDC lets the fragment stage work out a view direction per pixel.
const char* kSkyVertex = R"(
out vec2 v_NDC;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    v_NDC = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Shared by the overlay and the debug lines. Positions go through u_ViewProj alone, so vertices
// must already be in the space that matrix expects; there is no model matrix.
const char* kOverlayVertex = R"(
layout(location = 0) in vec3 a_Position;
layout(location = 2) in vec2 a_UV;
layout(location = 3) in vec4 a_Color;
uniform mat4 u_ViewProj;
out vec2 v_UV;
out vec4 v_Color;
void main() {
    v_UV = a_UV;
    v_Color = a_Color;
    gl_Position = u_ViewProj * vec4(a_Position, 1.0);
}
)";

// u_AlphaTexture must agree with the coverage argument given to TextureName for the bound picture.
// A one-channel picture read as ordinary colour would come out red and opaque.
const char* kOverlayFragment = R"(
in vec2 v_UV;
in vec4 v_Color;
uniform sampler2D _MainTex;
uniform int u_AlphaTexture;
out vec4 o_Color;
void main() {
    vec4 t = texture(_MainTex, v_UV);
    // Coverage pictures (glyphs) are uploaded as one channel: their alpha, in red.
    if (u_AlphaTexture != 0) t = vec4(1.0, 1.0, 1.0, t.r);
    o_Color = t * v_Color;
}
)";

// The colour comes from the vertices alone, so lines need no texture bound.
const char* kLineFragment = R"(
in vec2 v_UV;
in vec4 v_Color;
out vec4 o_Color;
void main() { o_Color = v_Color; }
)";

// Order must match EngineUniform: Build uses the position in this table as the index into
// GLProgram::engine. A name listed here is also kept out of the material properties.
const char* kEngineNames[int(EngineUniform::Count)] = {
    "u_Model",   "u_ViewProj",  "u_NormalMatrix", "u_CameraPos",   "u_LightDir", "u_LightColor",
    "u_Ambient", "u_FogColor",  "u_FogParams",    "u_ScreenSize",  "u_InvViewProj", "u_AlphaTexture",
    "u_HeightFog", "u_HeightFogBand"};

// Returns 0 on failure, with the driver's log in error and the shader object already deleted. On
// success error is left as it was and the caller owns the shader.
GLuint Compile(GLenum type, const std::string& src, std::string& error) {
    GLuint s = glCreateShader(type);
    const char* parts[1] = {src.c_str()};
    glShaderSource(s, 1, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// A source with its own #version is passed through untouched, since a second one would not
// compile.
std::string WithVersion(const std::string& src) {
    if (src.find("#version") != std::string::npos) return src;
    return kVersion + src;
}

}  // namespace

// The counter is raised before it is read, so the first device gets generation 1. Needs a current
// GL context; the device becomes the one Current returns on this thread.
GLDevice::GLDevice() : generation_(++g_generation) {
    g_device = this;
    glGenVertexArrays(1, &emptyVao_);
    glGenVertexArrays(1, &dynVao_);
    glGenBuffers(1, &dynVbo_);
    // The vertex array records the buffer bound at each glVertexAttribPointer call, so dynVbo_ is
    // bound first. UploadDynamic later replaces the storage under the same buffer name, which
    // keeps this layout valid.
    glBindVertexArray(dynVao_);
    glBindBuffer(GL_ARRAY_BUFFER, dynVbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(DynVertex), reinterpret_cast<void*>(offsetof(DynVertex, position)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(DynVertex), reinterpret_cast<void*>(offsetof(DynVertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(DynVertex), reinterpret_cast<void*>(offsetof(DynVertex, color)));
    glBindVertexArray(0);
    // Attributes a VAO leaves off read these: meshes have no vertex colour (white).
    glVertexAttrib4f(1, 0.f, 1.f, 0.f, 0.f);
    glVertexAttrib4f(3, 1.f, 1.f, 1.f, 1.f);

    // The filters must be set: GL's default minifying filter wants mipmaps, and a texture without
    // them counts as incomplete and samples as black.
    auto solid = [](std::uint8_t v) {
        GLuint t = 0;
        std::uint8_t px[4] = {v, v, v, 255};
        glGenTextures(1, &t);
        glBindTexture(GL_TEXTURE_2D, t);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        return t;
    };
    white_ = solid(255);
    black_ = solid(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    // Our meshes wind counter-clockwise around outward normals in a left-handed world; the view
    // matrix flips Z, so front faces arrive clockwise on screen.
    glFrontFace(GL_CW);
    // The calls above went straight to GL, so the cache starts from a known state only after this.
    ResetStateCache();
}

// Frees what the device itself created; textures, meshes and targets give theirs back through the
// Release methods. The context must still be current.
GLDevice::~GLDevice() {
    for (auto& [k, p] : programs_) if (p->id) glDeleteProgram(p->id);
    if (overlay_ && overlay_->id) glDeleteProgram(overlay_->id);
    if (line_ && line_->id) glDeleteProgram(line_->id);
    glDeleteTextures(1, &white_);
    glDeleteTextures(1, &black_);
    glDeleteVertexArrays(1, &emptyVao_);
    glDeleteVertexArrays(1, &dynVao_);
    glDeleteBuffers(1, &dynVbo_);
    // A newer device on this thread may have taken the place already, and then it stays.
    if (g_device == this) g_device = nullptr;
}

// Null on a thread where no device has been created, or after the current one is destroyed.
GLDevice* GLDevice::Current() { return g_device; }

// Compiles, links and sorts the uniforms into engine slots, texture transforms and material
// properties. The caller owns the result and finds its program current. On failure returns null,
// with the reason logged and kept in lastError.
GLProgram* GLDevice::Build(const std::string& key, const std::string& vs, const std::string& fs, unsigned revision) {
    timings::Scope timing(timings::kShaders);
    auto p = std::make_unique<GLProgram>();
    p->shaderRevision = revision;
    // -1 marks a uniform the program does not use; callers test for it before sending.
    std::fill(std::begin(p->engine), std::end(p->engine), -1);
    std::string error;
    GLuint v = Compile(GL_VERTEX_SHADER, WithVersion(vs), error);
    // Skipped when the vertex stage failed, so that error still holds the vertex log.
    GLuint f = v ? Compile(GL_FRAGMENT_SHADER, WithVersion(fs), error) : 0;
    if (v && f) {
        p->id = glCreateProgram();
        glAttachShader(p->id, v);
        glAttachShader(p->id, f);
        glLinkProgram(p->id);
        GLint ok = 0;
        glGetProgramiv(p->id, GL_LINK_STATUS, &ok);
        if (!ok) {
            char log[2048];
            glGetProgramInfoLog(p->id, sizeof log, nullptr, log);
            error = log;
            glDeleteProgram(p->id);
            p->id = 0;
        }
    }
    // GL only flags an attached shader for deletion and frees it with the program, so this is
    // right after a good link as well.
    if (v) glDeleteShader(v);
    if (f) glDeleteShader(f);
    if (!p->id) {
        lastError = "shader \"" + key + "\": " + error;
        log::Error(lastError);
        return nullptr;
    }
    p->ok = true;
    // Every active uniform is either an engine uniform or a material property of that name.
    glUseProgram(p->id);
    // Keeps the cache in step with the direct call. The program has to be current here because
    // glUniform4f below writes to whichever one is.
    program_ = p->id;
    GLint count = 0;
    glGetProgramiv(p->id, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i) {
        char name[256];
        GLsizei len = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(p->id, GLuint(i), sizeof name, &len, &size, &type, name);
        std::string n(name, std::size_t(len));
        // GL reports an array by its first element, so "_Weights[0]" becomes "_Weights" and
        // matches the property name.
        if (auto b = n.find('['); b != std::string::npos) n.resize(b);
        GLint loc = glGetUniformLocation(p->id, n.c_str());
        // Members of uniform blocks are active but have no location.
        if (loc < 0) continue;
        bool engine = false;
        for (int e = 0; e < int(EngineUniform::Count); ++e)
            if (n == kEngineNames[e]) { p->engine[e] = loc; engine = true; }
        if (engine) continue;
        if (n == "_CameraDepthTexture") { p->depthTexture = loc; continue; }
        if (n == "_MainTex_TexelSize") { p->mainTexelSize = loc; continue; }
        // Grows the table to reach the id and fills the gap with -1: id 7 put into an empty vector
        // gives eight entries, the first seven marked absent.
        auto put = [&](std::vector<GLint>& v, int id, GLint value) {
            if (int(v.size()) <= id) v.resize(std::size_t(id) + 1, -1);
            v[std::size_t(id)] = value;
        };
        // "_MainTex_ST" is filed under the id of "_MainTex", so the transform travels with its
        // texture. The length test keeps a bare "_ST" from becoming an empty name. The default of
        // tiling 1, offset 0 matters because GL starts uniforms at zero, which would collapse all
        // UVs to one point.
        if (n.size() > 3 && n.ends_with("_ST")) {
            put(p->propST, Shader::PropertyToID(n.substr(0, n.size() - 3)), loc);
            glUniform4f(loc, 1.f, 1.f, 0.f, 0.f);
            continue;
        }
        int id = Shader::PropertyToID(n);
        put(p->props, id, loc);
        if (int(p->types.size()) <= id) p->types.resize(std::size_t(id) + 1, 0);
        // Kept for ApplyMaterial, which picks the glUniform call from the declared type.
        p->types[std::size_t(id)] = type;
    }
    return p.release();
}

// One build is held per shader address and variant. It is reused while the shader's revision
// matches and, for programs that depend on fog (fogMode not -1), while the fog mode does too. A
// switch from mode 1 to 2 therefore rebuilds in place, and a pointer returned earlier stops being
// valid. Null means the build failed.
GLProgram* GLDevice::Program(const Shader& shader, Variant variant) {
    auto key = std::make_pair(&shader, int(variant));
    auto it = programs_.find(key);
    if (it != programs_.end() && it->second && it->second->shaderRevision == shader.revision() &&
        (it->second->fogMode < 0 || it->second->fogMode == fogMode_))
        return it->second->ok ? it->second.get() : nullptr;
    if (it != programs_.end() && it->second && it->second->id) glDeleteProgram(it->second->id);

    const auto& d = shader.desc();
    std::string vs, fs = d.fragmentSource;
    switch (d.kind) {
        case Shader::Kind::Mesh: vs = d.vertexSource.empty() ? kMeshVertex : d.vertexSource; break;
        case Shader::Kind::FullScreen: vs = kFullScreenVertex; break;
        case Shader::Kind::Sky: vs = kSkyVertex; break;
    }
    // Outlines replace both stages, whatever the shader's kind or own vertex source.
    if (variant == Variant::Outline) {
        vs = kOutlineVertex;
        fs = kOutlineFragment;
    }
    // World shaders are built for the fog in use (see SetFogMode).
    const bool fogged = fs.find("FOG_MODE") != std::string::npos && fs.find("#version") == std::string::npos;
    // WithVersion later puts the version line above this define, giving version, FOG_MODE, source.
    // A source with its own #version is left out, as the define would land in front of it.
    if (fogged) fs = "#define FOG_MODE " + std::to_string(fogMode_) + "\n" + fs;
    GLProgram* built = Build(d.name + (variant == Variant::Outline ? " (outline)" : ""), vs, fs, shader.revision());
    if (built) built->fogMode = fogged ? fogMode_ : -1;
    if (!built) {
        // Remember the failure so it is not rebuilt (and logged) every frame.
        auto failed = std::make_unique<GLProgram>();
        // Stored with the entry so the lookup above recognises the failure; a new revision, or a
        // new fog mode for a fogged shader, leads to another attempt.
        failed->shaderRevision = shader.revision();
        failed->fogMode = fogged ? fogMode_ : -1;
        programs_[key] = std::move(failed);
        return nullptr;
    }
    programs_[key].reset(built);
    return built;
}

// Issues a tiny draw as well as building, because many drivers finish compiling only at the first
// draw with a given state and target format. Returns false when the program does not build. Leaves
// the window bound, but the blend, depth and cull state stays as set here.
bool GLDevice::WarmProgram(const Shader& shader, Variant variant, const RenderTexture& target) {
    GLProgram* p = Program(shader, variant);
    if (!p) return false;
    const Shader::Desc& sd = shader.desc();
    BindTarget(&target);
    // Program may return a cached build without making it current, and the uniforms sent below go
    // to the current program.
    UseProgram(p->id);
    SetScissor(false);
    if (variant == Variant::Outline) {
        // The hull shows its back faces, so front faces are culled; it is depth tested and written
        // like solid geometry.
        SetBlend(BlendMode::Opaque);
        SetDepth(true, true);
        SetCull(CullMode::Front);
    } else if (sd.kind == Shader::Kind::FullScreen) {
        SetBlend(sd.blend);
        SetDepth(false, false);
        SetCull(CullMode::Off);
    } else {
        SetBlend(sd.blend);
        SetDepth(sd.zTest, sd.zWrite);
        SetCull(sd.cull);
    }
    Material material(&shader);
    ApplyMaterial(*p, material, 0, false);
    if (p->depthTexture >= 0) {
        // The last unit, out of the way of material textures, which count up from 0 here. White
        // reads as depth 1, the far plane.
        BindTexture(15, whiteTexture());
        glUniform1i(p->depthTexture, 15);
    }
    const Mat4 identity(1.f);
    // Uniforms start at zero, and a zero matrix would squash the triangle to a point. Identity
    // lets its corners pass through as clip coordinates.
    for (EngineUniform e : {EngineUniform::Model, EngineUniform::ViewProj, EngineUniform::InvViewProj})
        if (p->engine[int(e)] >= 0) glUniformMatrix4fv(p->engine[int(e)], 1, GL_FALSE, &identity[0][0]);
    if (sd.kind == Shader::Kind::FullScreen) {
        // The corners come from gl_VertexID, yet a core profile still refuses to draw without a
        // vertex array bound.
        BindVao(emptyVao());
        glDrawArrays(GL_TRIANGLES, 0, 3);
    } else {
        // Covers the target's corner: a triangle that reaches no pixel might be skipped whole.
        std::vector<DynVertex> tri = {{Vec3(-1.f, -1.f, 0.f), Vec2(0.f), Vec4(1.f)},
                                      {Vec3(1.f, -1.f, 0.f), Vec2(1.f, 0.f), Vec4(1.f)},
                                      {Vec3(-1.f, 1.f, 0.f), Vec2(0.f, 1.f), Vec4(1.f)}};
        GLint base = UploadDynamic(tri);
        BindDynamic();
        glDrawArrays(GL_TRIANGLES, base, 3);
    }
    BindTarget(nullptr);
    return true;
}

// Built on first use and kept until the device is destroyed. The revision is a fixed 1, as the
// source is built in.
GLProgram* GLDevice::OverlayProgram() {
    if (!overlay_) overlay_.reset(Build("overlay", kOverlayVertex, kOverlayFragment, 1));
    return overlay_.get();
}

GLProgram* GLDevice::LineProgram() {
    if (!line_) line_.reset(Build("debug lines", kOverlayVertex, kLineFragment, 1));
    return line_.get();
}

// Gives the GL name of a texture, uploading it first if it is new, changed, or last uploaded in
// the other format. With coverage the picture is stored as one channel. An empty picture yields
// the plain white texture, so callers always have something to bind.
GLuint GLDevice::TextureName(const Texture& t, bool coverage) {
    if (t.width() <= 0 || t.height() <= 0) return white_;
    // Names from another context are forgotten, not deleted: here the same number may belong to a
    // different texture.
    if (t.gpuGeneration != generation_) {
        t.gpuHandle = 0;
        t.gpuRevision = 0;
    }
    if (t.gpuHandle && t.gpuRevision == t.revision() && t.gpuCoverage == coverage) return t.gpuHandle;
    bool fresh = t.gpuHandle == 0;
    if (fresh) {
        GLuint name = 0;
        glGenTextures(1, &name);
        t.gpuHandle = name;
        t.gpuGeneration = generation_;
    }
    BindTexture(0, t.gpuHandle);
    // GL assumes rows padded to 4 bytes by default. A one-channel picture 5 pixels wide has 5-byte
    // rows, which would be read as 8 and come out skewed.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (coverage) {
        // A quarter of the memory (on a software GL the texture is the process's own): only
        // the alpha channel is kept, as red (WebGL 2 has no channel swizzle).
        const std::size_t n = std::size_t(t.width()) * std::size_t(t.height());
        coverageScratch_.resize(n);
        const std::uint8_t* rgba = t.data();
        // Alpha is the fourth byte of each pixel: pixel 2 reads byte 11.
        for (std::size_t i = 0; i < n; ++i) coverageScratch_[i] = rgba[i * 4 + 3];
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, t.width(), t.height(), 0, GL_RED, GL_UNSIGNED_BYTE, coverageScratch_.data());
        timings::CountBytes("textures uploaded", (long long)n);
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width(), t.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, t.data());
        timings::CountBytes("textures uploaded", 4ll * t.width() * t.height());
    }
    t.gpuCoverage = coverage;
    GLint filter = t.filterLinear ? GL_LINEAR : GL_NEAREST;
    GLint wrap = t.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    // Tiled world textures get mipmaps so floors do not shimmer in the distance; interface
    // pictures (not repeated) are drawn near their own size and skip the cost.
    GLint minFilter = filter;
    // Mipmaps are computed from the level just uploaded, so this has to follow glTexImage2D.
    if (t.repeat && t.filterLinear) {
        glGenerateMipmap(GL_TEXTURE_2D);
        minFilter = GL_LINEAR_MIPMAP_LINEAR;
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    t.gpuRevision = t.revision();
    // A picture straight from its file lives on in the GL texture alone.
    if (t.canReloadPixels()) t.ReleasePixels();
    return t.gpuHandle;
}

void GLDevice::ReleaseTexture(const Texture& t) {
    if (t.gpuHandle && t.gpuGeneration == generation_) {
        GLuint name = t.gpuHandle;
        // GL may hand the freed number to the next texture. Were it left in the cache, BindTexture
        // would take the new one for already bound and skip it.
        for (GLuint& b : textures_) if (b == name) b = 0;
        glDeleteTextures(1, &name);
    }
    t.gpuHandle = 0;
    t.gpuRevision = 0;
}

// Leaves the mesh's vertex array bound, ready for an indexed draw. Buffers are filled again when
// the revision changes, under the same GL names; a change of context drops the old names and makes
// new ones.
void GLDevice::BindMesh(const Mesh& m) {
    if (m.gpuGeneration != generation_) {
        m.gpuVao = m.gpuVbo = m.gpuIbo = 0;
        m.gpuRevision = 0;
    }
    if (m.gpuVao && m.gpuRevision == m.revision()) {
        BindVao(m.gpuVao);
        return;
    }
    if (!m.gpuVao) {
        glGenVertexArrays(1, &m.gpuVao);
        glGenBuffers(1, &m.gpuVbo);
        glGenBuffers(1, &m.gpuIbo);
        m.gpuGeneration = generation_;
    }
    // Outline normals: the average over vertices at one position, so hard edges do not crack.
    std::map<std::tuple<float, float, float>, Vec3> smooth;
    // Positions must be exactly equal to share a normal. A cube corner has three vertices with
    // normals along x, y and z; they sum to (1,1,1), which normalizes to about 0.577 on each axis,
    // so the hull stays closed there. Vertices without a normal count as pointing up.
    for (std::size_t i = 0; i < m.positions.size(); ++i) {
        const Vec3& p = m.positions[i];
        Vec3 n = i < m.normals.size() ? m.normals[i] : Vec3(0.f, 1.f, 0.f);
        smooth[{p.x, p.y, p.z}] += n;
    }
    std::vector<float> data;
    // Eleven floats per vertex: position 3, normal 3, UV 2, smoothed normal 3.
    data.reserve(m.positions.size() * 11);
    for (std::size_t i = 0; i < m.positions.size(); ++i) {
        const Vec3& p = m.positions[i];
        Vec3 n = i < m.normals.size() ? m.normals[i] : Vec3(0.f, 1.f, 0.f);
        Vec2 uv = i < m.uvs.size() ? m.uvs[i] : Vec2(0.f);
        Vec3 s = smooth[{p.x, p.y, p.z}];
        float len = glm::length(s);
        // Opposite normals, as on a two-sided sheet, cancel to zero; the vertex then keeps its
        // own.
        s = len > 1e-6f ? s / len : n;
        data.insert(data.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y, s.x, s.y, s.z});
    }
    // Must come before the index buffer is bound, because that binding is recorded in the current
    // vertex array.
    BindVao(m.gpuVao);
    glBindBuffer(GL_ARRAY_BUFFER, m.gpuVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
    timings::CountBytes("meshes uploaded", (long long)(data.size() * sizeof(float) + m.indices.size() * sizeof(std::uint32_t)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.gpuIbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m.indices.size() * sizeof(std::uint32_t)), m.indices.data(),
                 GL_STATIC_DRAW);
    // 44 bytes per vertex, with fields at byte offsets 0, 12, 24 and 32. Location 3 stays off, so
    // the colour falls back to the constant white set in the constructor.
    const GLsizei stride = 11 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(8 * sizeof(float)));
    m.gpuRevision = m.revision();
}

void GLDevice::ReleaseMesh(const Mesh& m) {
    if (m.gpuVao && m.gpuGeneration == generation_) {
        // A new vertex array could get the same number, and BindVao would then skip binding it.
        if (vao_ == m.gpuVao) { glBindVertexArray(0); vao_ = 0; }
        glDeleteVertexArrays(1, &m.gpuVao);
        glDeleteBuffers(1, &m.gpuVbo);
        glDeleteBuffers(1, &m.gpuIbo);
    }
    m.gpuVao = m.gpuVbo = m.gpuIbo = 0;
}

// Creates or resizes the textures behind a render texture; a screen target has none and is left
// alone. Depth is a texture, not a renderbuffer, so shaders can sample it.
void GLDevice::EnsureTarget(const RenderTexture& rt) {
    if (rt.isScreen()) return;
    if (rt.gpuGeneration != generation_) {
        rt.gpuFbo = rt.gpuColor = rt.gpuDepth = 0;
        rt.gpuWidth = rt.gpuHeight = 0;
    }
    if (rt.gpuFbo && rt.gpuWidth == rt.width() && rt.gpuHeight == rt.height()) return;
    ReleaseTarget(rt);
    // GL needs at least one pixel here, while the size as asked is what gets recorded below. A 0
    // by 0 target thus gets 1 by 1 storage and still matches on the next call instead of being
    // rebuilt.
    int w = std::max(rt.width(), 1), h = std::max(rt.height(), 1);
    glGenFramebuffers(1, &rt.gpuFbo);
    glGenTextures(1, &rt.gpuColor);
    BindTexture(0, rt.gpuColor);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    GLint filter = rt.filterLinear ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindFramebuffer(GL_FRAMEBUFFER, rt.gpuFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, rt.gpuColor, 0);
    if (rt.depth() > 0) {
        glGenTextures(1, &rt.gpuDepth);
        BindTexture(0, rt.gpuDepth);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, w, h, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, rt.gpuDepth, 0);
    }
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) log::Error("render texture incomplete: status " + std::to_string(status));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    rt.gpuGeneration = generation_;
    rt.gpuWidth = rt.width();
    rt.gpuHeight = rt.height();
}

// Null or a screen target means the window, drawn within the view_ rectangle; other targets are
// drawn over their full size.
void GLDevice::BindTarget(const RenderTexture* rt) {
    if (!rt || rt->isScreen()) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(view_.x, view_.y, view_.width, view_.height);
        return;
    }
    EnsureTarget(*rt);
    // Comes after EnsureTarget, which leaves framebuffer 0 bound when it has created something.
    glBindFramebuffer(GL_FRAMEBUFFER, rt->gpuFbo);
    glViewport(0, 0, std::max(rt->width(), 1), std::max(rt->height(), 1));
}

void GLDevice::ReleaseTarget(const RenderTexture& rt) {
    if (rt.gpuFbo && rt.gpuGeneration == generation_) {
        // Both names leave the cache for the same reason as in ReleaseTexture: GL may reuse them.
        for (GLuint& b : textures_) if (b == rt.gpuColor || b == rt.gpuDepth) b = 0;
        glDeleteFramebuffers(1, &rt.gpuFbo);
        glDeleteTextures(1, &rt.gpuColor);
        if (rt.gpuDepth) glDeleteTextures(1, &rt.gpuDepth);
    }
    rt.gpuFbo = rt.gpuColor = rt.gpuDepth = 0;
    rt.gpuWidth = rt.gpuHeight = 0;
}

// Returns the index of the first vertex for glDrawArrays: after an upload of 100 vertices into a
// fresh buffer, the next returns 100. Draw from an upload before making another, because a wrap
// replaces the storage and the earlier index no longer leads to its data.
GLint GLDevice::UploadDynamic(const std::vector<DynVertex>& v) {
    BindVao(dynVao_);
    glBindBuffer(GL_ARRAY_BUFFER, dynVbo_);
    std::size_t bytes = v.size() * sizeof(DynVertex);
    // A ring: each upload goes after the last one, so no draw still reading the buffer is
    // overwritten and nothing is reallocated per frame. Only when the ring is full is the
    // storage orphaned (grown if one upload alone does not fit) and filling starts over.
    if (dynOffset_ + bytes > dynCapacity_ || dynCapacity_ == 0) {
        // Leaves room for several uploads of this size, so the ring does not wrap at every call.
        if (bytes > dynCapacity_ || dynCapacity_ == 0)
            dynCapacity_ = std::max<std::size_t>({bytes * 4, dynCapacity_ * 2, kDynMinBytes});
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(dynCapacity_), nullptr, GL_STREAM_DRAW);
        dynOffset_ = 0;
    }
    std::size_t offset = dynOffset_;
    if (bytes) glBufferSubData(GL_ARRAY_BUFFER, GLintptr(offset), GLsizeiptr(bytes), v.data());
    dynOffset_ += bytes;
    // Divides evenly, since uploads are whole vertices and filling starts at 0.
    return GLint(offset / sizeof(DynVertex));
}

void GLDevice::BindDynamic() { BindVao(dynVao_); }

void GLDevice::UseProgram(GLuint id) {
    if (program_ == id) return;
    program_ = id;
    glUseProgram(id);
}

// After a reset the cached mode is -1, which equals no mode, so the next call goes through to GL.
void GLDevice::SetBlend(BlendMode b) {
    if (blend_ == int(b)) return;
    blend_ = int(b);
    switch (b) {
        case BlendMode::Opaque: glDisable(GL_BLEND); break;
        case BlendMode::Alpha:
            glEnable(GL_BLEND);
            // Alpha has its own factors so that coverage builds up in the target: 0.5 over 0.5
            // gives 0.5 + 0.5 * 0.5 = 0.75, where the colour factors would give 0.5.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            break;
        case BlendMode::Additive:
            glEnable(GL_BLEND);
            // Adds light but leaves the target's alpha as it was.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            break;
    }
}

// GL writes no depth while the test is off, so write has an effect only together with test. The
// mask also governs clearing: depth must be writable when a target's depth is cleared.
void GLDevice::SetDepth(bool test, bool write) {
    if (depthTest_ != int(test)) {
        depthTest_ = int(test);
        if (test) glEnable(GL_DEPTH_TEST);
        else glDisable(GL_DEPTH_TEST);
    }
    if (depthWrite_ != int(write)) {
        depthWrite_ = int(write);
        glDepthMask(write ? GL_TRUE : GL_FALSE);
    }
}

// Which side counts as front follows from the clockwise setting in the constructor.
void GLDevice::SetCull(CullMode c) {
    if (cull_ == int(c)) return;
    cull_ = int(c);
    switch (c) {
        case CullMode::Off: glDisable(GL_CULL_FACE); break;
        case CullMode::Back: glEnable(GL_CULL_FACE); glCullFace(GL_BACK); break;
        case CullMode::Front: glEnable(GL_CULL_FACE); glCullFace(GL_FRONT); break;
    }
}

// Units run from 0 to 15, the size of the cache; a unit outside that range is ignored.
void GLDevice::BindTexture(int unit, GLuint tex) {
    if (unit < 0 || unit >= 16) return;
    if (textures_[unit] == tex) return;
    if (activeUnit_ != unit) {
        glActiveTexture(GLenum(GL_TEXTURE0 + unit));
        activeUnit_ = unit;
    }
    glBindTexture(GL_TEXTURE_2D, tex);
    textures_[unit] = tex;
}

void GLDevice::BindVao(GLuint vao) {
    if (vao_ == vao) return;
    vao_ = vao;
    glBindVertexArray(vao);
}

// Only the on/off switch is cached; the rectangle is sent on every call. Negative sizes become 0,
// which clips everything, because GL rejects them and would keep the old rectangle.
void GLDevice::SetScissor(bool on, int x, int y, int w, int h) {
    if (on) {
        if (scissor_ != 1) { glEnable(GL_SCISSOR_TEST); scissor_ = 1; }
        glScissor(x, y, std::max(w, 0), std::max(h, 0));
    } else if (scissor_ != 0) {
        glDisable(GL_SCISSOR_TEST);
        scissor_ = 0;
    }
}

// For use after GL calls made outside the setters. Program, vertex array, textures and scissor are
// put to a known value in GL itself; blend, cull and depth are marked unknown, so their next
// setter call is sent.
void GLDevice::ResetStateCache() {
    program_ = 0;
    vao_ = 0;
    blend_ = cull_ = depthTest_ = depthWrite_ = scissor_ = -1;
    std::fill(std::begin(textures_), std::end(textures_), 0u);
    activeUnit_ = -1;
    glUseProgram(0);
    glBindVertexArray(0);
    for (int u = 0; u < 16; ++u) {
        glActiveTexture(GLenum(GL_TEXTURE0 + u));
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glActiveTexture(GL_TEXTURE0);
    activeUnit_ = 0;
    glDisable(GL_SCISSOR_TEST);
    scissor_ = 0;
}

// The program must be current. Textures take units upwards from firstUnit in the order of the
// material's values. With skipMainTex the main texture takes no unit and the caller supplies it,
// though its tiling and offset are still sent.
void GLDevice::ApplyMaterial(GLProgram& p, const Material& m, int firstUnit, bool skipMainTex) {
    static const int kMainTex = Shader::PropertyToID("_MainTex");
    // Uniform values belong to the program, texture bindings to the context: a material sent
    // to this program before needs only its textures bound again.
    bool uniformsCurrent = p.lastMaterial == &m && p.lastMaterialRevision == m.revision();
    int unit = firstUnit;
    for (const Material::Value& v : m.values()) {
        GLint loc = p.Prop(v.id);
        GLenum type = p.Type(v.id);
        // Stands before the location check because a program can use the transform without
        // sampling the texture, as the default mesh vertex stage does.
        if (!uniformsCurrent && v.id < int(p.propST.size()) && p.propST[std::size_t(v.id)] >= 0)
            glUniform4fv(p.propST[std::size_t(v.id)], 1, &v.textureST[0]);
        if (loc < 0) continue;
        if (type == GL_SAMPLER_2D) {
            if (skipMainTex && v.id == kMainTex) continue;
            // White leaves a colour unchanged when multiplied, so a material without a picture
            // shows its plain colour.
            GLuint tex = white_;
            if (v.texture) tex = TextureName(*v.texture);
            else if (v.renderTexture) {
                // The target may not have been drawn into yet, and then has no texture to bind.
                EnsureTarget(*v.renderTexture);
                tex = v.renderTexture->gpuColor;
            }
            BindTexture(unit, tex);
            // Sent even when the other values are current, as the unit depends on firstUnit and on
            // the textures before this one.
            glUniform1i(loc, unit);
            ++unit;
            continue;
        }
        if (uniformsCurrent) continue;
        // The uniform's declared type decides how the value is sent.
        switch (type) {
            case GL_FLOAT: glUniform1f(loc, v.vector.x); break;
            case GL_FLOAT_VEC2: glUniform2f(loc, v.vector.x, v.vector.y); break;
            case GL_FLOAT_VEC3: glUniform3f(loc, v.vector.x, v.vector.y, v.vector.z); break;
            case GL_FLOAT_VEC4: glUniform4fv(loc, 1, &v.vector[0]); break;
            case GL_INT:
            // Property values are held as floats; the fraction is dropped, so 2.7 arrives as 2.
            case GL_BOOL: glUniform1i(loc, int(v.vector.x)); break;
            case GL_FLOAT_MAT4: glUniformMatrix4fv(loc, 1, GL_FALSE, &v.matrix[0][0]); break;
            default: break;
        }
    }
    p.lastMaterial = &m;
    p.lastMaterialRevision = m.revision();
}

}  // namespace engine
