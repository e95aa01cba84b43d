/*
 * Hands a material's fog settings to the camera before it renders, so the material stays the one
 * place to edit them. The camera keeps the last values it was given, so switching the fog off
 * means setting its strength to zero.
 */
#include "camera/PostProcessHeightFog.h"

#include <algorithm>

#include "engine/render/Camera.h"
#include "engine/render/Material.h"

void PostProcessHeightFog::Reflect(engine::TypeBuilder<PostProcessHeightFog>& t) {
    t.Field("camera", &PostProcessHeightFog::camera).Field("material", &PostProcessHeightFog::material);
}

void PostProcessHeightFog::Start() {
    // OR keeps whatever depth mode another effect asked for.
    if (camera) camera->depthTextureMode |= engine::DepthTextureMode::Depth;
}

void PostProcessHeightFog::OnPreRender() {
    if (!camera) return;
    engine::Camera::HeightFog& fog = camera->heightFog;
    if (!material) {
        fog.strength = 0.f;
        return;
    }
    // Recomputed every frame, so camera moves and zooms are always current.
    const engine::Mat4 v = camera->worldToCameraMatrix();
    const engine::Mat4 p = engine::Camera::GetGPUProjectionMatrix(camera->projectionMatrix(), true);
    material->SetMatrix("_Matrix_Inv_VP", glm::inverse(p * v));
    const engine::Color colour = material->GetColor("_FogColor");
    fog.color = engine::Color(colour.r, colour.g, colour.b, 1.f);
    fog.minHeight = material->GetFloat("_FogMinHeight");
    fog.maxHeight = material->GetFloat("_FogMaxHeight");
    // Alpha is folded into the strength, which is why the colour above goes out opaque: density
    // 1.5 clamps to 1, and with alpha 0.5 gives 0.5.
    fog.strength = std::clamp(material->GetFloat("_FogDensity"), 0.f, 1.f) * colour.a;
}

void PostProcessHeightFog::OnDisable() {
    if (camera) camera->heightFog.strength = 0.f;
}
