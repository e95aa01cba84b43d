#pragma once
// Drawing outside the scene pass; a no-op without a GL context.
namespace engine {

class Material;
class RenderTexture;

class Graphics {
public:
    // Draws `source` into `destination` through a full-screen pass of `material` (which gets
    // `source` as "_MainTex"; nullptr: a plain copy). Inside an image effect of a camera that
    // renders depth, "_CameraDepthTexture" holds the scene depth.
    static void Blit(RenderTexture& source, RenderTexture& destination, const Material* material = nullptr);
};

}  // namespace engine
