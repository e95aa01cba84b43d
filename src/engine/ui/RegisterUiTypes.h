#pragma once
namespace engine {

// Registers the interface components and their enumerations with the type registry, so scene
// files can name them. Safe to call more than once.
void RegisterUiTypes();

}  // namespace engine
