#pragma once
// Puts a scene file's sky, ambient light and fog into the world's RenderSettings when enabled,
// so scenes can carry their look as data.
#include "engine/core/Component.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSettings.h"

namespace engine {

class RenderEnvironment : public Component {
public:
    Material* skybox = nullptr;
    Color ambientLight{0.42f, 0.45f, 0.55f, 1.f};
    bool fog = false;
    FogMode fogMode = FogMode::ExponentialSquared;
    Color fogColor{0.5f, 0.6f, 0.7f, 1.f};
    float fogDensity = 0.01f;
    float fogStartDistance = 0.f;
    float fogEndDistance = 300.f;
    Light* sun = nullptr;

    void Apply() const;
    void OnEnable() override { Apply(); }
    static void Reflect(TypeBuilder<RenderEnvironment>& t);
};

}  // namespace engine
