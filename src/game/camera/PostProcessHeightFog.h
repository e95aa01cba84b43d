#pragma once
// Height fog on a camera. Before the camera draws, the fog material gets the inverse of the
// camera's view-projection (so a full-screen pass through it could rebuild each pixel's world
// position), and the material's fog (colour, height band, density) goes to the camera, whose
// world shaders fog each surface by its height as they draw it: the frame needs no full-screen
// pass of its own for the fog. The fog's colour and height band live in the material.
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace engine {
class Camera;
class Material;
}  // namespace engine

class PostProcessHeightFog : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<PostProcessHeightFog>& t);

    engine::Camera* camera = nullptr;
    engine::Material* material = nullptr;

    void Start() override;
    void OnPreRender() override;
    void OnDisable() override;
};
