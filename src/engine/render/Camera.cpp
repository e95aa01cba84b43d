/*
 * Builds view and projection matrices from the object's transform and the lens fields, and uses
 * them to convert between world, viewport and screen positions. Nothing is cached: each call reads
 * the current transform and screen size, so results follow a change at once. Screen conversions go
 * through the viewport ones, and the way back inverts the same matrices. While enabled, the camera
 * is registered with its world's RenderSystem.
 */
#include "engine/render/Camera.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"

namespace engine {

// Searches the scene on each call. A tagged object whose cameras are all disabled is passed over,
// and having no current world also gives nullptr.
Camera* Camera::main() {
    World* w = World::CurrentOrNull();
    if (!w) return nullptr;
    std::vector<GameObject*> tagged;
    w->scene().FindGameObjectsWithTag("MainCamera", tagged);
    for (GameObject* o : tagged) {
        std::vector<Camera*> cams;
        o->GetComponents<Camera>(cams);
        for (Camera* c : cams)
            if (c->isActiveAndEnabled()) return c;
    }
    return nullptr;
}

// The floor of 1 keeps aspect() from dividing by zero when the window has no size.
int Camera::pixelWidth() const { return std::max(gameObject().scene().world().input.screenWidth, 1); }
int Camera::pixelHeight() const { return std::max(gameObject().scene().world().input.screenHeight, 1); }
float Camera::aspect() const { return float(pixelWidth()) / float(pixelHeight()); }

Mat4 Camera::cameraToWorldMatrix() const {
    // Camera space looks down -Z (the GL convention); our objects look along +Z.
    const Transform& t = transform();
    Mat4 m = glm::translate(Mat4(1.f), t.position()) * glm::mat4_cast(t.rotation());
    // The flip applies first: camera-space (0, 0, -5) becomes 5 units along the object's +Z. The
    // object's scale is left out, so it can't distort the view.
    return m * glm::scale(Mat4(1.f), Vec3(1.f, 1.f, -1.f));
}

Mat4 Camera::worldToCameraMatrix() const { return glm::inverse(cameraToWorldMatrix()); }

Mat4 Camera::ProjectionMatrix(float a) const {
    float n = std::max(nearClipPlane, 1e-4f);
    float f = std::max(farClipPlane, n + 1e-3f);
    a = std::max(a, 1e-4f);
    // On a screen taller than the one the scene was framed for, the view keeps that screen's
    // width and grows taller, rather than cutting off the sides.
    float taller = 1.f;
    if (const RenderSystem* rs = RenderSystem::Find(gameObject().scene().world()))
        if (float keep = rs->keepWidthBelowAspect(); keep > 0.f && a < keep) taller = keep / a;
    // With keep 0.5 and aspect 0.4, taller is 1.25: size 5 becomes 6.25 and the half width stays
    // 2.5.
    if (orthographic) {
        float h = orthographicSize * taller;
        return glm::ortho(-h * a, h * a, -h, h, n, f);
    }
    float fov = fieldOfView * kDeg2Rad;
    // View height grows with the tangent of the half angle, so 60 degrees made 1.25 times taller
    // is about 71.6, not 75.
    if (taller != 1.f) fov = 2.f * std::atan(std::tan(fov * 0.5f) * taller);
    return glm::perspective(fov, a, n, f);
}

Mat4 Camera::projectionMatrix() const { return ProjectionMatrix(aspect()); }

Mat4 Camera::GetGPUProjectionMatrix(const Mat4& projection, bool) { return projection; }

Vec3 Camera::WorldToViewportPoint(const Vec3& world) const {
    Vec4 clip = projectionMatrix() * worldToCameraMatrix() * Vec4(world, 1.f);
    // Behind a perspective camera w is negative and x, y come out mirrored, so callers should
    // check that the returned z is positive.
    float w = std::abs(clip.w) > 1e-8f ? clip.w : 1e-8f;
    Vec3 ndc = Vec3(clip) / w;
    float dist = glm::dot(world - transform().position(), transform().forward());
    return Vec3(ndc.x * 0.5f + 0.5f, ndc.y * 0.5f + 0.5f, dist);
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
    Vec3 v = WorldToViewportPoint(world);
    return Vec3(v.x * float(pixelWidth()), v.y * float(pixelHeight()), v.z);
}

Ray Camera::ViewportPointToRay(const Vec2& viewport) const {
    Mat4 inv = glm::inverse(projectionMatrix() * worldToCameraMatrix());
    Vec2 ndc = viewport * 2.f - 1.f;
    // Unprojecting a near and a far point serves both projections; the ray starts on the near
    // plane, not at the eye.
    Vec4 a = inv * Vec4(ndc, -1.f, 1.f);
    Vec4 b = inv * Vec4(ndc, 1.f, 1.f);
    Vec3 pa = Vec3(a) / a.w, pb = Vec3(b) / b.w;
    Ray r;
    r.origin = pa;
    Vec3 d = pb - pa;
    float len = glm::length(d);
    r.direction = len > 1e-12f ? d / len : transform().forward();
    return r;
}

Ray Camera::ScreenPointToRay(const Vec2& screen) const {
    return ViewportPointToRay(Vec2(screen.x / float(pixelWidth()), screen.y / float(pixelHeight())));
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const {
    Ray r = ScreenPointToRay(Vec2(screen));
    Vec3 fwd = transform().forward();
    Vec3 camPos = transform().position();
    // The point on the ray whose distance along the view axis is screen.z.
    float along = glm::dot(r.direction, fwd);
    float startDepth = glm::dot(r.origin - camPos, fwd);
    // The ray already starts at near-plane depth: with near 0.3 and screen.z 10, the centre ray
    // travels 9.7.
    float t = std::abs(along) > 1e-8f ? (screen.z - startDepth) / along : 0.f;
    return r.origin + r.direction * t;
}

void Camera::OnEnable() { RenderSystem::Of(gameObject().scene().world()).Add(this); }
void Camera::OnDisable() {
    // Find may return null, so disabling works without a render system.
    if (auto* rs = RenderSystem::Find(gameObject().scene().world())) rs->Remove(this);
}

void Camera::Reflect(TypeBuilder<Camera>& t) {
    t.Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("orthographic", &Camera::orthographic)
        .Field("orthographicSize", &Camera::orthographicSize)
        .Field("clearFlags", &Camera::clearFlags)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("depth", &Camera::depth)
        .Field("depthTextureMode", &Camera::depthTextureMode)
        .Field("msaaSamples", &Camera::msaaSamples)
        .Field("edgeSmoothing", &Camera::edgeSmoothing);
}

}  // namespace engine
