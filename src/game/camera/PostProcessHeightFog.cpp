/*
 * Start asks the camera for a depth texture; each image pass then computes the matrix from the
 * camera's current view and projection, stores it in the material and blits through that material.
 */
#include "camera/PostProcessHeightFog.h"

#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"

void PostProcessHeightFog::Reflect(engine::TypeBuilder<PostProcessHeightFog>& t) {
    t.Field("camera", &PostProcessHeightFog::camera).Field("material", &PostProcessHeightFog::material);
}

void PostProcessHeightFog::Start() {
    // OR keeps whatever depth mode another effect asked for.
    if (camera) camera->depthTextureMode |= engine::DepthTextureMode::Depth;
}

void PostProcessHeightFog::OnRenderImage(engine::RenderTexture& a_source, engine::RenderTexture& a_destination) {
    // The image is still copied here, because otherwise this pass would write nothing to the
    // destination.
    if (!camera || !material) {
        engine::Graphics::Blit(a_source, a_destination);
        return;
    }
    const engine::Mat4 v = camera->worldToCameraMatrix();
    const engine::Mat4 p = engine::Camera::GetGPUProjectionMatrix(camera->projectionMatrix(), true);
    // Inverting p * v undoes the projection first and the view second, leading from clip space
    // back to world space.
    material->SetMatrix("_Matrix_Inv_VP", glm::inverse(p * v));
    engine::Graphics::Blit(a_source, a_destination, material);
}
