/*
 * Copies the component's fields into the RenderSettings of the world its object lives in. The copy
 * is made when the component is enabled, so a field changed later reaches the settings only
 * through another Apply. With several of these in one world, the last one applied wins.
 */
#include "engine/render/RenderEnvironment.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace engine {

void RenderEnvironment::Apply() const {
    RenderSettings& s = RenderSettings::Of(gameObject().scene().world());
    s.skybox = skybox;
    s.ambientLight = ambientLight;
    s.fog = fog;
    s.fogMode = fogMode;
    s.fogColor = fogColor;
    s.fogDensity = fogDensity;
    s.fogStartDistance = fogStartDistance;
    s.fogEndDistance = fogEndDistance;
    // A null sun keeps the light the settings already have, unlike a null skybox, which
    // overwrites.
    if (sun) s.sun = sun;
}

void RenderEnvironment::Reflect(TypeBuilder<RenderEnvironment>& t) {
    t.Field("skybox", &RenderEnvironment::skybox)
        .Field("ambientLight", &RenderEnvironment::ambientLight)
        .Field("fog", &RenderEnvironment::fog)
        .Field("fogMode", &RenderEnvironment::fogMode)
        .Field("fogColor", &RenderEnvironment::fogColor)
        .Field("fogDensity", &RenderEnvironment::fogDensity)
        .Field("fogStartDistance", &RenderEnvironment::fogStartDistance)
        .Field("fogEndDistance", &RenderEnvironment::fogEndDistance)
        .Field("sun", &RenderEnvironment::sun);
}

}  // namespace engine
