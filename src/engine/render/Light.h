#pragma once
// A directional light shining along its object's +Z. The stylised shader uses one: the world's
// RenderSettings::sun, or else the first enabled light.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

enum class LightType { Directional };

class Light : public Component {
public:
    LightType type = LightType::Directional;
    Color color{1.f, 0.96f, 0.9f, 1.f};
    float intensity = 1.f;

    Vec3 direction() const;  // where the light travels (world)

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    static void Reflect(TypeBuilder<Light>& t);
};

}  // namespace engine
