#pragma once
namespace engine {
// The video player component.
void RegisterVideoTypes();
}  // namespace engine
