#pragma once
// Per-world look of the scene: the sky, ambient light, distance fog and the main light.
//
//   RenderSettings::Current().skybox = m_skyboxMaterial[i];
#include "engine/core/Math.h"

namespace engine {

class Material;
class Light;
class World;

enum class FogMode { Linear, Exponential, ExponentialSquared };

struct RenderSettings {
    Material* skybox = nullptr;  // a "Sky" material; nullptr: cameras clear to their background colour
    Color ambientLight{0.42f, 0.45f, 0.55f, 1.f};
    bool fog = false;
    FogMode fogMode = FogMode::ExponentialSquared;
    Color fogColor{0.5f, 0.6f, 0.7f, 1.f};
    float fogDensity = 0.01f;
    float fogStartDistance = 0.f;   // Linear
    float fogEndDistance = 300.f;   // Linear
    Light* sun = nullptr;           // nullptr: the first enabled light

    // The settings of the world (of the current world).
    static RenderSettings& Of(World& world);
    static RenderSettings& Current();
};

}  // namespace engine
