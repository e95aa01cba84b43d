#pragma once
// A perspective (or orthographic) camera looking along its object's +Z.
//
// Screen points are pixels with the origin at the bottom left; the screen size is the world's
// input.screenWidth/Height (the window's drawable size). Matrices follow the GL convention:
// worldToCameraMatrix() looks down -Z of camera space, projectionMatrix() maps depth to -1..1.
//
// Image effects: every enabled component on the camera's object whose HasImageEffect() is true
// gets OnRenderImage(source, destination) after the camera has drawn, in component order; the
// last destination reaches the screen. With depthTextureMode & DepthTextureMode::Depth the
// scene's depth is bound to "_CameraDepthTexture" for the effects' materials.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ray.h"

namespace engine {

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

struct DepthTextureMode {
    static constexpr int None = 0;
    static constexpr int Depth = 1;
    static constexpr int DepthNormals = 2;  // accepted; only depth is made
};

class Camera : public Component {
public:
    float fieldOfView = 60.f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.f;
    bool orthographic = false;
    float orthographicSize = 5.f;  // half the view height in world units
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.3f, 0.47f, 1.f};
    float depth = 0.f;  // cameras draw in increasing depth
    int depthTextureMode = DepthTextureMode::None;
    // Height fog the world's own shaders draw (no pass of its own): at and below minHeight the
    // colour covers a surface by `strength`, fading out up to maxHeight. The sky is left alone.
    // strength 0: off.
    struct HeightFog {
        Color color{1.f};
        float minHeight = 0.f, maxHeight = 0.f;
        float strength = 0.f;
    };
    HeightFog heightFog;
    // Samples per pixel when this camera draws straight to the screen (2, 4 or 8; 0 or 1: one):
    // the frame is drawn multisampled and resolved into the window, which smooths stair-stepped
    // edges without a full-screen pass. Taken from the first camera of the frame, and only when
    // no camera of the frame has image effects.
    int msaaSamples = 0;
    // One cheap full-screen pass that smooths stair-stepped edges, for a camera without image
    // effects (an effect chain can fold the smoothing into its own pass) and without samples.
    bool edgeSmoothing = false;

    // The first enabled camera on an active object tagged "MainCamera" (scene order); nullptr if none.
    static Camera* main();

    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;

    Mat4 worldToCameraMatrix() const;
    Mat4 cameraToWorldMatrix() const;
    Mat4 projectionMatrix() const;
    Mat4 ProjectionMatrix(float aspect) const;
    // The projection as the GPU uses it; render targets use the screen's convention here, so
    // this is the matrix itself for both.
    static Mat4 GetGPUProjectionMatrix(const Mat4& projection, bool renderIntoTexture);

    // x, y in screen pixels; z is the distance in front of the camera, in world units.
    Vec3 WorldToScreenPoint(const Vec3& world) const;
    Vec3 WorldToViewportPoint(const Vec3& world) const;  // x, y in 0..1
    Vec3 ScreenToWorldPoint(const Vec3& screen) const;    // z: distance in front of the camera
    Ray ScreenPointToRay(const Vec2& screen) const;
    Ray ScreenPointToRay(const Vec3& screen) const { return ScreenPointToRay(Vec2(screen)); }
    Ray ViewportPointToRay(const Vec2& viewport) const;

    void OnEnable() override;
    void OnDisable() override;
    static void Reflect(TypeBuilder<Camera>& t);
};

}  // namespace engine
