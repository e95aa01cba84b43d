/*
 * Registers a light with its world's RenderSystem while it is enabled, and takes its direction
 * from the object's transform.
 */
#include "engine/render/Light.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"

namespace engine {

Vec3 Light::direction() const { return transform().forward(); }

void Light::OnEnable() { RenderSystem::Of(gameObject().scene().world()).Add(this); }
void Light::OnDisable() {
    if (auto* rs = RenderSystem::Find(gameObject().scene().world())) rs->Remove(this);
}
void Light::OnDestroy() {
    // Drops the settings' pointer so it does not outlive the light. Disabling alone leaves the sun
    // chosen.
    if (auto* rs = RenderSystem::Find(gameObject().scene().world()))
        if (rs->settings().sun == this) rs->settings().sun = nullptr;
}

void Light::Reflect(TypeBuilder<Light>& t) {
    t.Field("type", &Light::type).Field("color", &Light::color).Field("intensity", &Light::intensity);
}

}  // namespace engine
