#pragma once
// A shader: GLSL sources, the fixed render state it draws with, and the properties (with their
// default values) that a material of it carries. Material properties reach the GLSL code as
// uniforms of the same name ("_Color" -> uniform vec4 _Color).
//
// Built-in shaders:
//   "Stylized"              lit toon shading: directional light + ambient, "_Color", "_MainTex",
//                           "_EmissionColor", flat rim "_FlatRimColor"/"_FlatRimSize", outline pass
//                           "_OutlineWidth" (pixels at a 960-pixel-high frame) / "_OutlineColor"
//   "Stylized/Transparent"  the same, alpha blended, no outline
//   "Unlit", "Unlit/Transparent", "Unlit/Additive"   "_Color" x "_MainTex" x vertex colour
//   "Particles/Alpha", "Particles/Additive"           for particle systems and trails
//   "Sprite"                sprite renderers (alpha blended, two-sided)
//   "Sky"                   gradient sky for RenderSettings::skybox: "_TopColor", "_HorizonColor",
//                           "_BottomColor", "_Exponent"
//   "Hidden/Blit"           full-screen copy of "_MainTex"
//   "Hidden/HeightFog"      full-screen height fog from "_CameraDepthTexture" and
//                           "_Matrix_Inv_VP": "_FogColor", "_FogMinHeight" (full fog below),
//                           "_FogMaxHeight" (none above), "_FogDensity" (0..1); with
//                           "_EdgeSmoothing" > 0 (the default) it also smooths stair-stepped
//                           edges, so anti-aliasing needs no pass of its own
//
// Full-screen shaders (Kind::FullScreen) take only a fragment source; it reads `in vec2 v_UV;`
// and may declare "_MainTex" (the source), "_MainTex_TexelSize" and "_CameraDepthTexture".
// Mesh shaders without a vertex source get the standard one, which passes v_WorldPos, v_Normal,
// v_UV (with "_MainTex_ST" applied) and v_Color; the engine sets u_Model, u_ViewProj,
// u_NormalMatrix, u_CameraPos, u_LightDir (toward the light), u_LightColor, u_Ambient,
// u_FogColor, u_FogParams, u_ScreenSize and u_InvViewProj where a shader declares them.
// Sources without a #version line get "#version 330 core".
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

enum class BlendMode { Opaque, Alpha, Additive };
enum class CullMode { Back, Front, Off };

// Render queues: lower draws first; from Transparent on, back to front.
namespace RenderQueue {
inline constexpr int Background = 1000;
inline constexpr int Geometry = 2000;
inline constexpr int AlphaTest = 2450;
inline constexpr int Transparent = 3000;
inline constexpr int Overlay = 4000;
}  // namespace RenderQueue

class Shader {
public:
    enum class Kind {
        Mesh,        // world geometry: mesh vertex inputs, engine camera and light uniforms
        FullScreen,  // image effects and blits: one full-screen triangle
        Sky,         // drawn behind everything by cameras that clear to the skybox
    };
    enum class PropertyType { Float, Vector, Matrix, Texture };
    struct Property {
        std::string name;
        PropertyType type = PropertyType::Float;
        Vec4 value{0.f};   // Float uses value.x; Vector and colours all four
        Mat4 matrix{1.f};
    };
    struct Desc {
        std::string name;
        Kind kind = Kind::Mesh;
        std::string vertexSource;    // Mesh kind; empty: the engine's standard mesh vertex stage
        std::string fragmentSource;
        BlendMode blend = BlendMode::Opaque;
        CullMode cull = CullMode::Back;
        bool zWrite = true;
        bool zTest = true;
        int renderQueue = RenderQueue::Geometry;
        bool outline = false;        // draws the inverted-hull pass when "_OutlineWidth" > 0
        std::vector<Property> properties;
    };

    explicit Shader(Desc desc) : desc_(std::move(desc)) {}
    const std::string& name() const { return desc_.name; }
    const Desc& desc() const { return desc_; }
    Kind kind() const { return desc_.kind; }
    int renderQueue() const { return desc_.renderQueue; }
    const Property* FindProperty(std::string_view name) const;

    // nullptr for an unknown name.
    static const Shader* Find(std::string_view name);
    // Adds (or replaces the sources of) a shader; returns it. Replacing keeps the pointer valid.
    static const Shader* Register(Desc desc);
    static std::vector<std::string> Names();

    // Process-wide small integers for property names (uniform lookups use them).
    static int PropertyToID(std::string_view name);
    static const std::string& PropertyName(int id);

    // Bumped when sources change, so GL programs are rebuilt.
    unsigned revision() const { return revision_; }

private:
    Desc desc_;
    unsigned revision_ = 1;
};

// The built-in sources (BuiltinShaders.cpp).
std::vector<Shader::Desc> BuiltinShaderDescs();

}  // namespace engine
