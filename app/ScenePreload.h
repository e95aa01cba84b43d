#pragma once
// The game scene's pictures decoded with the rest of its background preparation: when the start
// scene loads the game scene behind the splash, the PNG files are read on the worker thread
// along with the scene file, and only handed to the asset store when the scene is built, so the
// switch does not stall on image decoding.
#include <string>

namespace engine { class World; }

namespace app {

// Wraps the world's scene source (install the scene source first). `sceneName` is the scene
// whose preparation also decodes every picture listed in `<textureDir>/manifest.json`.
void InstallScenePreload(engine::World& world, const std::string& sceneName, const std::string& textureDir);

// Starts preparing `sceneName` (reading, parsing, picture decoding) on a worker thread now, so
// it runs while the window and GL open; the next load of that scene takes the result (install
// every other source first). A later load of the same scene prepares afresh.
void PrefetchScene(engine::World& world, const std::string& sceneName);

}  // namespace app
