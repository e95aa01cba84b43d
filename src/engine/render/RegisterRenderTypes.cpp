/*
 * Makes the render side known to the engine's registries. It first gives the type registry the
 * names of the render enums and the component types, then hands the asset providers one lookup per
 * asset kind and one handler for material files. The lookups hold no world or asset store: each
 * call asks for the current world and goes to that world's Assets.
 */
#include "engine/render/RegisterRenderTypes.h"

#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/render/Assets.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Orbiter.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderEnvironment.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "engine/scene/AssetProviders.h"

namespace engine {

void RegisterRenderTypes() {
    TypeRegistry& r = TypeRegistry::Get();
    r.RegisterEnum<CameraClearFlags>({"Skybox", "SolidColor", "Depth", "Nothing"});
    // Only names are passed, without values, so they stand in enumerator order: "World" is second
    // because SimulationSpace::World is 1. Insert a new enumerator's name at the same position.
    r.RegisterEnum<LightType>({"Directional"});
    r.RegisterEnum<FogMode>({"Linear", "Exponential", "ExponentialSquared"});
    r.RegisterEnum<ParticleShape>({"Point", "Sphere", "Hemisphere", "Cone", "Box", "Circle"});
    r.RegisterEnum<SimulationSpace>({"Local", "World"});
    r.Ensure<Camera>();
    r.Ensure<Light>();
    r.Ensure<Renderer>();
    r.Ensure<MeshRenderer>();
    r.Ensure<SkinnedMeshRenderer>();
    r.Ensure<SpriteRenderer>();
    r.Ensure<ParticleSystem>();
    r.Ensure<TrailRenderer>();
    r.Ensure<RenderEnvironment>();
    r.Ensure<Orbiter>();

    // Scene files find render assets in the current world's store.
    for (const char* kind : {"material", "texture", "sprite", "mesh"}) {
        // Each lambda keeps its own copy of the kind, since it is called after this loop has
        // ended.
        std::string k = kind;
        AssetProviders::Register(k, [k](std::string_view name, std::string& error) -> void* {
            World* w = World::CurrentOrNull();
            if (!w) {
                error = "no world to hold the " + k;
                return nullptr;
            }
            return Assets::Of(*w).Find(k, name);
        });
    }
    AssetProviders::RegisterFileHandler("materials", [](const std::string& path, std::string& error) {
        World* w = World::CurrentOrNull();
        if (!w) return false;
        return Assets::Of(*w).LoadMaterialFile(path, error);
    });
}

}  // namespace engine
