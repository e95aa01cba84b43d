/*
 * Each late update searches the sky list for the skybox now in use and hands the fog material at
 * the same index to the height fog, which blits with it. Skies are compared by pointer, so an
 * equal-looking copy of a listed material does not match.
 */
#include "camera/ChapterFogLook.h"

#include "camera/PostProcessHeightFog.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSettings.h"

void ChapterFogLook::Reflect(engine::TypeBuilder<ChapterFogLook>& t) {
    t.Field("m_heightFog", &ChapterFogLook::m_heightFog)
        .Field("m_camera", &ChapterFogLook::m_camera)
        .Field("m_skyMaterials", &ChapterFogLook::m_skyMaterials)
        .Field("m_fogMaterials", &ChapterFogLook::m_fogMaterials);
}

void ChapterFogLook::LateUpdate() {
    if (!m_heightFog) return;
    const engine::Material* sky = engine::RenderSettings::Current().skybox;
    // The shorter list bounds the search: with 3 skies and 2 fog materials, the third sky finds no
    // match and the fog keeps its last material.
    const std::size_t n = std::min(m_skyMaterials.size(), m_fogMaterials.size());
    for (std::size_t i = 0; i < n; ++i)
        if (m_skyMaterials[i] == sky && m_fogMaterials[i]) {
            m_heightFog->material = m_fogMaterials[i];
            if (m_camera) {
                const engine::Color fog = m_fogMaterials[i]->GetColor("_FogColor");
                m_camera->backgroundColor = engine::Color(fog.r, fog.g, fog.b, 1.f);
            }
            return;
        }
}
