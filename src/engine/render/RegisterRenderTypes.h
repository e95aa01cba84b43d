#pragma once
namespace engine {

// Registers the render components and enums with the type registry, and the asset kinds
// "material", "texture", "sprite" and "mesh" (and material files in scene asset lists) with
// the scene loader's asset providers. Safe to call more than once.
void RegisterRenderTypes();

}  // namespace engine
