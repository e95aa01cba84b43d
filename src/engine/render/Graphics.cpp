/*
 * Copies one render texture into another with a full-screen draw on the current GL device.
 */
#include "engine/render/Graphics.h"

#include "engine/render/RenderTexture.h"
#include "engine/render/gl/FrameRenderer.h"
#include "engine/render/gl/GLDevice.h"

namespace engine {

void Graphics::Blit(RenderTexture& source, RenderTexture& destination, const Material* material) {
    GLDevice* d = GLDevice::Current();
    if (!d || source.isScreen()) return;  // the window cannot be read as a texture
    // Must come before the pass, which reads source.gpuColor.
    d->EnsureTarget(source);
    d->BindTarget(&destination);
    FrameRenderer::FullScreenPass(*d, source.gpuColor, source.width(), source.height(), material);
}

}  // namespace engine
