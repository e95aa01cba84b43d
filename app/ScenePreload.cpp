/*
 * Wraps the world's scene source so that one scene's pictures are decoded while the scene is
 * prepared, not while it is built. The prepare step runs the wrapped source, puts its data and the
 * decoded pictures into a Preloaded and returns that as opaque data. The build step unpacks it,
 * gives the pictures to the asset store and passes the inner data on. PrefetchScene replaces only
 * prepare, so when it is installed last its early worker run includes the picture decoding.
 */
#include "ScenePreload.h"

#include <filesystem>
#include <future>
#include <mutex>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/World.h"
#include "engine/render/Assets.h"
#include "engine/render/Texture.h"
#include "engine/scene/JsonFile.h"

namespace app {

namespace {

struct Preloaded {
    std::shared_ptr<void> scene;
    std::vector<std::pair<std::string, engine::Texture>> textures;
};

// Every picture the manifest lists; a picture that cannot be read is left to the asset store,
// which loads it (and reports it) on first use as before.
std::vector<std::pair<std::string, engine::Texture>> DecodePictures(const std::string& dir) {
    std::vector<std::pair<std::string, engine::Texture>> out;
    engine::Json manifest;
    std::string error;
    if (dir.empty() || !engine::JsonFile::Read((std::filesystem::path(dir) / "manifest.json").string(), manifest, error))
        return out;
    auto list = manifest.find("textures");
    if (list == manifest.end() || !list->is_array()) return out;
    for (const engine::Json& e : *list) {
        if (!e.is_object() || !e.contains("name") || !e["name"].is_string() || !e.contains("file") ||
            !e["file"].is_string())
            continue;
        const std::string file = e["file"].get<std::string>();
        // Only a plain file name directly inside `dir` is taken; "sub/a.png" or "../a.png" is
        // skipped like a malformed entry.
        if (file.find('/') != std::string::npos || file.find("..") != std::string::npos) continue;
        engine::Texture t;
        if (engine::Texture::LoadPNG((std::filesystem::path(dir) / file).string(), t, error))
            out.emplace_back(e["name"].get<std::string>(), std::move(t));
    }
    return out;
}

}  // namespace

void InstallScenePreload(engine::World& world, const std::string& sceneName, const std::string& textureDir) {
    engine::World::SceneSource inner = world.sceneSource();
    engine::World::SceneSource outer;
    outer.prepare = [inner, sceneName, textureDir](const std::string& name, std::string& error) -> std::shared_ptr<void> {
        std::shared_ptr<void> scene = inner.prepare ? inner.prepare(name, error) : nullptr;
        // A null scene with an empty `error` still counts as success, so failure is read from the
        // text alone and `error` has to be empty on entry.
        if (!error.empty()) return nullptr;
        auto p = std::make_shared<Preloaded>();
        p->scene = std::move(scene);
        if (name == sceneName) p->textures = DecodePictures(textureDir);
        return p;
    };
    outer.build = [inner](engine::World& w, const std::string& name, const std::shared_ptr<void>& data,
                          std::string& error) {
        // The cast is unchecked: `data` must come from the prepare above, which wraps every
        // scene's data in a Preloaded, not just that of `sceneName`.
        auto p = std::static_pointer_cast<Preloaded>(data);
        if (p) {
            engine::Assets& assets = engine::Assets::Of(w);
            for (auto& [pictureName, texture] : p->textures)
                if (!assets.HasTexture(pictureName)) assets.AddTexture(pictureName, std::move(texture));
            p->textures.clear();
        }
        return inner.build && inner.build(w, name, p ? p->scene : nullptr, error);
    };
    world.SetSceneSource(std::move(outer));
}

void PrefetchScene(engine::World& world, const std::string& sceneName) {
    engine::World::SceneSource inner = world.sceneSource();
    if (!inner.prepare) return;
    struct Prefetch {
        std::mutex mutex;
        std::future<std::pair<std::shared_ptr<void>, std::string>> future;
    };
    // Shared by every copy of the new prepare function. A future from std::async waits for its
    // task when destroyed, so dropping the last copy before the result was taken blocks until the
    // worker ends.
    auto fetch = std::make_shared<Prefetch>();
    fetch->future = std::async(std::launch::async, [prepare = inner.prepare, sceneName] {
        std::string error;
        std::shared_ptr<void> data = prepare(sceneName, error);
        return std::make_pair(std::move(data), std::move(error));
    });
    engine::World::SceneSource outer = inner;
    outer.prepare = [inner, fetch, sceneName](const std::string& name, std::string& error) -> std::shared_ptr<void> {
        if (name == sceneName) {
            std::unique_lock lock(fetch->mutex);
            // get() leaves the future invalid, so the result is handed out once. A second caller
            // waits on the mutex, finds the future spent and falls through to the inner prepare.
            if (fetch->future.valid()) {
                auto [data, why] = fetch->future.get();
                error = std::move(why);
                return data;
            }
        }
        return inner.prepare(name, error);
    };
    world.SetSceneSource(std::move(outer));
}

}  // namespace app
