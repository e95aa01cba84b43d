/*
 * Supplies the engine's built-in shaders as plain data: GLSL fragment bodies held in strings, and
 * one function that pairs them with a name, render state and default property values. Bodies are
 * joined by string concatenation, so a shared helper has to sit after the uniforms it reads and
 * before the main() that calls it. The fog helpers go in front of the world shaders, while the
 * edge smoothing goes into the middle of two full-screen passes. Related shaders are made by
 * changing one description step by step and storing a copy at each stage.
 */
#include "engine/render/Shader.h"

namespace engine {

namespace {

using P = Shader::Property;
using T = Shader::PropertyType;

// These helpers fill P by position, so their argument order must follow the member order of
// Shader::Property. Slots that the type doesn't use get a zero vector or an identity matrix.
P Col(const char* name, Vec4 v) { return P{name, T::Vector, v, Mat4(1.f)}; }
// The number travels in x of the vector: Flt("_Exponent", 0.6f) stores (0.6, 0, 0, 0).
P Flt(const char* name, float v) { return P{name, T::Float, Vec4(v, 0.f, 0.f, 0.f), Mat4(1.f)}; }
P Tex(const char* name) { return P{name, T::Texture, Vec4(0.f), Mat4(1.f)}; }
P Mat(const char* name) { return P{name, T::Matrix, Vec4(0.f), Mat4(1.f)}; }

// Fog of RenderSettings, shared by the world shaders. The renderer builds each world program
// for the mode in use (FOG_MODE: 0 off, 1 linear, 2 exp, 3 exp2; GLDevice::SetFogMode), so a
// fog that is off costs no work a pixel: a software rasterizer would otherwise evaluate every
// mode's branch for every pixel. u_FogParams: y density, z start, w end.
const char* kFogFunction = R"(
#ifndef FOG_MODE
#define FOG_MODE 0
#endif
uniform vec3 u_FogColor;
uniform vec4 u_FogParams;
vec3 ApplyFog(vec3 col, float dist) {
#if FOG_MODE == 3
    float f = u_FogParams.y * dist;
    return mix(u_FogColor, col, exp(-f * f));
#elif FOG_MODE == 2
    return mix(u_FogColor, col, exp(-u_FogParams.y * dist));
#elif FOG_MODE == 1
    return mix(u_FogColor, col, clamp((u_FogParams.w - dist) / max(u_FogParams.w - u_FogParams.z, 1e-4), 0.0, 1.0));
#else
    return col;
#endif
}
// The camera's height fog: full at and below the band's bottom (x), none above its top (y); the
// strength (a) scales it, 0 is off.
uniform vec4 u_HeightFog;
uniform vec2 u_HeightFogBand;
vec3 ApplyHeightFog(vec3 col, float height) {
    float f = clamp((u_HeightFogBand.y - height) / max(u_HeightFogBand.y - u_HeightFogBand.x, 1e-4), 0.0, 1.0);
    return mix(col, u_HeightFog.rgb, f * u_HeightFog.a);
}
)";

// Worked tones under a sun: ndl 0.5 gives lit 1 and wrap 0.87, while ndl 0 gives lit 0 and wrap
// 0.74, so the shadow colour is darkened too. A rim size of 0.3 paints where dot(n, v) is 0.3 or
// less; size 0 needs its own test because step(1.0, 1.0) is 1 and would still paint edge-on
// pixels. Fog comes after the division by the largest channel, so a bright glow can't dim the fog
// colour mixed over it.
const char* kStylizedFragment = R"(
in vec3 v_WorldPos;
in vec3 v_Normal;
in vec2 v_UV;
in vec4 v_Color;
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform vec4 _EmissionColor;
uniform vec4 _FlatRimColor;
uniform float _FlatRimSize;
uniform vec4 _ShadowColor;
uniform vec3 u_CameraPos;
uniform vec3 u_LightDir;
uniform vec3 u_LightColor;
uniform vec3 u_Ambient;
out vec4 o_Color;
void main() {
    vec4 albedo = texture(_MainTex, v_UV) * _Color * v_Color;
    vec3 n = normalize(v_Normal);
    if (!gl_FrontFacing) n = -n;
    vec3 v = normalize(u_CameraPos - v_WorldPos);
    // Two tones with a narrow soft edge: lit faces show the albedo under ambient + sun, faces
    // turned away take the shadow colour; a slight wrap keeps lit faces reading their shape.
    // Without a sun everything is lit by the ambient alone.
    float ndl = dot(n, u_LightDir);
    bool hasSun = dot(u_LightColor, u_LightColor) > 0.0;
    float lit = hasSun ? smoothstep(0.0, 0.05, ndl) : 1.0;
    float wrap = hasSun ? 0.74 + 0.26 * clamp(ndl, 0.0, 1.0) : 1.0;
    vec3 shade = mix(_ShadowColor.rgb, vec3(1.0), lit) * wrap;
    vec3 col = albedo.rgb * (u_Ambient + u_LightColor) * shade;
    // Flat rim: a hard band of solid colour where the surface turns away from the eye.
    float rimDot = 1.0 - max(dot(n, v), 0.0);
    float rim = (_FlatRimSize > 0.0001) ? step(1.0 - _FlatRimSize, rimDot) : 0.0;
    col = mix(col, _FlatRimColor.rgb, rim * _FlatRimColor.a);
    col += _EmissionColor.rgb;
    // Bright (HDR) emission keeps its hue: scale down by the largest channel instead of
    // clipping each one, so a strong red glow stays red rather than turning pink-white.
    col /= max(1.0, max(col.r, max(col.g, col.b)));
    col = ApplyFog(col, distance(u_CameraPos, v_WorldPos));
    o_Color = vec4(ApplyHeightFog(col, v_WorldPos.y), albedo.a);
}
)";

// Distance fog goes on first and height fog over it, the same order as in the stylized shader, so
// lit and unlit surfaces side by side fade alike. Alpha bypasses both, which keeps a transparent
// surface's coverage independent of fog.
const char* kUnlitFragment = R"(
in vec3 v_WorldPos;
in vec2 v_UV;
in vec4 v_Color;
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform vec3 u_CameraPos;
out vec4 o_Color;
void main() {
    vec4 c = texture(_MainTex, v_UV) * _Color * v_Color;
    o_Color = vec4(ApplyHeightFog(ApplyFog(c.rgb, distance(u_CameraPos, v_WorldPos)), v_WorldPos.y), c.a);
}
)";

// Calls no fog function and is therefore registered without WithFog. Fogging it would take that
// prefix as well as a world position input and u_CameraPos, neither of which is declared here.
const char* kParticleFragment = R"(
in vec2 v_UV;
in vec4 v_Color;
uniform sampler2D _MainTex;
uniform vec4 _Color;
out vec4 o_Color;
void main() {
    o_Color = texture(_MainTex, v_UV) * _Color * v_Color;
}
)";

// Unprojects the pixel at the far plane (NDC z = 1) and subtracts the eye position to get the view
// direction. Both halves start from the horizon colour at dir.y = 0, so they meet without a seam.
// With exponent 0.6, a direction 30 degrees up has dir.y 0.5 and lies about 0.66 of the way to the
// top colour. The exponent's floor and the negated dir.y keep pow() within its defined range.
const char* kSkyFragment = R"(
in vec2 v_NDC;
uniform mat4 u_InvViewProj;
uniform vec3 u_CameraPos;
uniform vec4 _TopColor;
uniform vec4 _HorizonColor;
uniform vec4 _BottomColor;
uniform float _Exponent;
out vec4 o_Color;
void main() {
    vec4 far = u_InvViewProj * vec4(v_NDC, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - u_CameraPos);
    float e = max(_Exponent, 0.01);
    vec3 col = dir.y >= 0.0 ? mix(_HorizonColor.rgb, _TopColor.rgb, pow(dir.y, e))
                            : mix(_HorizonColor.rgb, _BottomColor.rgb, pow(-dir.y, e));
    o_Color = vec4(col, 1.0);
}
)";

// Samples by UV through the texture's own filter, so source and target may differ in size, unlike
// the texelFetch passes below.
const char* kBlitFragment = R"(
in vec2 v_UV;
uniform sampler2D _MainTex;
out vec4 o_Color;
void main() { o_Color = texture(_MainTex, v_UV); }
)";

// Edge smoothing of a full-screen pass over _MainTex (declared by the including shader).
const char* kSmoothEdges = R"(
float Luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }

// Where the four side neighbours differ enough in brightness, the pixel is blended with the
// two neighbours that lie along the edge (blurring across it would only soften the edge): a
// straight run keeps its colour, while the corner pixels of a stair step take in some of the
// other side, which turns the step into a ramp. Everything comes from the five texels read
// unfiltered (texelFetch: the cheap path on software GL); no filtered taps, since llvmpipe runs
// a branch for eight pixels at once and taps taken only on edges cost nearly as much as taps
// everywhere.
vec3 SmoothEdges(ivec2 p, vec3 centre) {
    ivec2 hi = textureSize(_MainTex, 0) - 1;
    vec3 cN = texelFetch(_MainTex, clamp(p + ivec2(0, 1), ivec2(0), hi), 0).rgb;
    vec3 cS = texelFetch(_MainTex, clamp(p + ivec2(0, -1), ivec2(0), hi), 0).rgb;
    vec3 cE = texelFetch(_MainTex, clamp(p + ivec2(1, 0), ivec2(0), hi), 0).rgb;
    vec3 cW = texelFetch(_MainTex, clamp(p + ivec2(-1, 0), ivec2(0), hi), 0).rgb;
    float lN = Luma(cN), lS = Luma(cS), lE = Luma(cE), lW = Luma(cW), lM = Luma(centre);
    float lMin = min(lM, min(min(lN, lS), min(lE, lW)));
    float lMax = max(lM, max(max(lN, lS), max(lE, lW)));
    // The edge runs across the brightness gradient: a steep vertical change means a
    // horizontal edge, blended with the left and right neighbours.
    vec2 g = abs(vec2(lE - lW, lN - lS));
    float across = g.y / max(g.x + g.y, 1e-4);
    vec3 soft = 0.5 * centre + 0.25 * (across * (cE + cW) + (1.0 - across) * (cN + cS));
    return lMax - lMin < max(0.04, lMax * 0.125) ? centre : soft;
}
)";

// Kept apart from its main() because SmoothEdges reads _MainTex: the sampler must be declared
// before the helper, and the helper before its caller.
const char* kEdgeSmoothingFragment = R"(
in vec2 v_UV;
uniform sampler2D _MainTex;
out vec4 o_Color;
)";

// The min() matters at the far border: on a texture 100 wide, UV 1.0 gives index 100, one past the
// last texel. As an example of the smoothing, take a white pixel with black to the east only:
// across is 0, the white north and south are blended in and it stays white. With black to the
// north and east, across is 0.5 and the result is 0.75 grey.
const char* kEdgeSmoothingMain = R"(
void main() {
    // The texel comes from the UV, not the window pixel: the view may sit between bars.
    ivec2 p = min(ivec2(v_UV * vec2(textureSize(_MainTex, 0))), textureSize(_MainTex, 0) - 1);
    vec4 src = texelFetch(_MainTex, p, 0);
    o_Color = vec4(SmoothEdges(p, src.rgb), src.a);
}
)";

const char* kHeightFogFragment = R"(
in vec2 v_UV;
uniform sampler2D _MainTex;
uniform vec4 _MainTex_TexelSize;
uniform sampler2D _CameraDepthTexture;
uniform mat4 _Matrix_Inv_VP;
uniform vec4 _FogColor;
uniform float _FogMinHeight;
uniform float _FogMaxHeight;
uniform float _FogDensity;
uniform float _EdgeSmoothing;
out vec4 o_Color;
)";

// GLSL indexes matrices by column first, so [0][1] to [3][1] is the row that yields y and [0][3]
// to [3][3] the one that yields w; their quotient is the world height. That holds only if
// _Matrix_Inv_VP inverts the view-projection the depth was drawn with. With the default band of -6
// to 0, a height of -3 gives f 0.5, and density 0.85 makes it 0.425. Smoothing runs before the
// sky's early return, so outlines against the sky are smoothed as well.
const char* kHeightFogMain = R"(
void main() {
    // Source and target have the same size in the camera's chain; the clamps keep a smaller
    // source (or the 1-pixel stand-in for a missing depth texture) in range. The texel comes
    // from the UV, not the window pixel: the view may sit between bars, off the window's corner.
    ivec2 p = min(ivec2(v_UV * vec2(textureSize(_MainTex, 0))), textureSize(_MainTex, 0) - 1);
    vec4 src = texelFetch(_MainTex, p, 0);
    if (_EdgeSmoothing > 0.0) src.rgb = SmoothEdges(p, src.rgb);
    float d = texelFetch(_CameraDepthTexture, min(p, textureSize(_CameraDepthTexture, 0) - 1), 0).r;
    if (d >= 0.99999) { o_Color = src; return; }  // the sky keeps its gradient
    // Only the height is needed: two rows of the matrix, not the whole product.
    vec4 ndc = vec4(v_UV * 2.0 - 1.0, d * 2.0 - 1.0, 1.0);
    float h = dot(vec4(_Matrix_Inv_VP[0][1], _Matrix_Inv_VP[1][1], _Matrix_Inv_VP[2][1], _Matrix_Inv_VP[3][1]), ndc) /
              dot(vec4(_Matrix_Inv_VP[0][3], _Matrix_Inv_VP[1][3], _Matrix_Inv_VP[2][3], _Matrix_Inv_VP[3][3]), ndc);
    float f = clamp((_FogMaxHeight - h) / max(_FogMaxHeight - _FogMinHeight, 1e-4), 0.0, 1.0);
    f *= clamp(_FogDensity, 0.0, 1.0) * _FogColor.a;
    o_Color = vec4(mix(src.rgb, _FogColor.rgb, f), src.a);
}
)";

// The fog block has to come first, since GLSL needs a function declared before its call. Its
// #ifndef lets a FOG_MODE defined ahead of this text win over the default 0.
std::string WithFog(const char* body) { return std::string(kFogFunction) + body; }

}  // namespace

// Each braced block owns one description, so nothing leaks between shader families. Within a block
// push_back stores a copy and d lives on: a later variant inherits every setting it doesn't
// overwrite, which makes the order of the statements matter.
std::vector<Shader::Desc> BuiltinShaderDescs() {
    std::vector<Shader::Desc> out;

    // White _Color is neutral, since it multiplies the texture, and _FlatRimSize 0 switches the
    // rim off. The two outline properties are not read by kStylizedFragment.
    std::vector<P> stylizedProps = {
        Col("_Color", Vec4(1.f)),
        Tex("_MainTex"),
        Col("_EmissionColor", Vec4(0.f)),
        Col("_FlatRimColor", Vec4(1.f, 1.f, 1.f, 1.f)),
        Flt("_FlatRimSize", 0.f),
        Flt("_OutlineWidth", 0.f),
        Col("_OutlineColor", Vec4(0.09f, 0.07f, 0.12f, 1.f)),
        Col("_ShadowColor", Vec4(0.64f, 0.62f, 0.78f, 1.f)),
    };
    {
        Shader::Desc d;
        d.name = "Stylized";
        d.fragmentSource = WithFog(kStylizedFragment);
        d.outline = true;
        d.properties = stylizedProps;
        out.push_back(d);
        d.name = "Stylized/Transparent";
        d.blend = BlendMode::Alpha;
        // Blended surfaces leave depth alone, so they don't hide what is drawn behind them later.
        d.zWrite = false;
        d.outline = false;
        d.renderQueue = RenderQueue::Transparent;
        out.push_back(d);
    }
    std::vector<P> unlitProps = {Col("_Color", Vec4(1.f)), Tex("_MainTex")};
    {
        Shader::Desc d;
        d.name = "Unlit";
        d.fragmentSource = WithFog(kUnlitFragment);
        d.properties = unlitProps;
        out.push_back(d);
        d.name = "Unlit/Transparent";
        d.blend = BlendMode::Alpha;
        d.zWrite = false;
        d.renderQueue = RenderQueue::Transparent;
        out.push_back(d);
        d.name = "Unlit/Additive";
        // Only the blend changes; the depth setting and the transparent queue carry over from the
        // variant above.
        d.blend = BlendMode::Additive;
        out.push_back(d);
    }
    {
        Shader::Desc d;
        d.name = "Particles/Alpha";
        d.fragmentSource = kParticleFragment;
        d.properties = unlitProps;
        d.blend = BlendMode::Alpha;
        d.zWrite = false;
        // With culling off, a flat quad shows from both sides.
        d.cull = CullMode::Off;
        d.renderQueue = RenderQueue::Transparent;
        out.push_back(d);
        d.name = "Particles/Additive";
        d.blend = BlendMode::Additive;
        out.push_back(d);
        d.name = "Sprite";
        // Must be set back, because d still holds the additive blend of the previous variant.
        d.blend = BlendMode::Alpha;
        out.push_back(d);
    }
    {
        Shader::Desc d;
        d.name = "Sky";
        d.kind = Shader::Kind::Sky;
        d.fragmentSource = kSkyFragment;
        // Sky pixels keep the depth already in the buffer, and kHeightFogMain recognises sky by a
        // depth of 0.99999 or more. Writing a nearer depth here would put fog over the gradient.
        d.zWrite = false;
        d.zTest = false;
        d.cull = CullMode::Off;
        d.renderQueue = RenderQueue::Background;
        d.properties = {Col("_TopColor", Vec4(0.27f, 0.52f, 0.86f, 1.f)),
                        Col("_HorizonColor", Vec4(0.78f, 0.87f, 0.95f, 1.f)),
                        Col("_BottomColor", Vec4(0.55f, 0.58f, 0.66f, 1.f)),
                        Flt("_Exponent", 0.6f)};
        out.push_back(d);
    }
    {
        Shader::Desc d;
        d.name = "Hidden/Blit";
        d.kind = Shader::Kind::FullScreen;
        d.fragmentSource = kBlitFragment;
        d.zWrite = false;
        d.zTest = false;
        d.cull = CullMode::Off;
        d.properties = {Tex("_MainTex")};
        out.push_back(d);
        d.name = "Hidden/EdgeSmoothing";
        // The first piece is wrapped in std::string because two char pointers can't be added.
        d.fragmentSource = std::string(kEdgeSmoothingFragment) + kSmoothEdges + kEdgeSmoothingMain;
        // Assignment replaces the whole list, so a full-screen variant must name _MainTex again.
        d.properties = {Tex("_MainTex")};
        out.push_back(d);
        d.name = "Hidden/HeightFog";
        d.fragmentSource = std::string(kHeightFogFragment) + kSmoothEdges + kHeightFogMain;
        // _EdgeSmoothing defaults to 1, so this pass also smooths edges unless a material sets it
        // to 0.
        d.properties = {Tex("_MainTex"), Mat("_Matrix_Inv_VP"),
                        Col("_FogColor", Vec4(0.75f, 0.85f, 0.95f, 1.f)), Flt("_FogMinHeight", -6.f),
                        Flt("_FogMaxHeight", 0.f), Flt("_FogDensity", 0.85f), Flt("_EdgeSmoothing", 1.f)};
        out.push_back(d);
    }
    return out;
}

}  // namespace engine
