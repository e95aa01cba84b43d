#pragma once
// Full-screen height fog on a camera: the camera renders depth, and after every frame the
// fog material gets the inverse view-projection so its shader can rebuild each pixel's world
// position and fog it by height. The fog's colour and height band live in the material.
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace engine {
class Camera;
class Material;
class RenderTexture;
}  // namespace engine

class PostProcessHeightFog : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<PostProcessHeightFog>& t);

    engine::Camera* camera = nullptr;
    engine::Material* material = nullptr;

    void Start() override;
    bool HasImageEffect() const override { return true; }
    void OnRenderImage(engine::RenderTexture& a_source, engine::RenderTexture& a_destination) override;
};
