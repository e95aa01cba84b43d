/*
 * Loads scene and prefab JSON in two stages: SceneSources reads and checks the prefab files the
 * content names, then SceneBuilder makes objects from the parsed result. The direct loads run both
 * stages in one call, and a failure in the first returns before a builder exists, so the world is
 * not touched. InstallSceneSource splits the stages into a prepare and a build callback, which
 * hand over a PreparedScene as an untyped shared pointer.
 */
#include "engine/scene/SceneLoader.h"
#include "engine/platform/StartupTimings.h"

#include <memory>

#include "engine/core/World.h"
#include "engine/platform/Paths.h"
#include "engine/scene/JsonFile.h"
#include "engine/scene/SceneBuilder.h"
#include "engine/scene/SceneSources.h"

namespace engine {

namespace {
// Owns what the build step reads. SceneBuilder keeps a reference to `sources`, so this must
// outlive the builder.
struct PreparedScene {
    std::string file;
    Json content;
    SceneSources sources;
};

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) {
        if (!s.empty()) s += "\n";
        s += l;
    }
    return s;
}
}  // namespace

bool SceneLoader::LoadFile(World& world, const std::string& path, std::vector<std::string>& errors) {
    Json content;
    std::string error;
    if (!JsonFile::Read(path, content, error)) {
        errors.push_back(error);
        return false;
    }
    return LoadJson(world, content, path, errors);
}

bool SceneLoader::LoadJson(World& world, const Json& scene, const std::string& fileName,
                           std::vector<std::string>& errors) {
    SceneSources sources;
    if (!sources.AddScene(scene, fileName, errors)) return false;
    SceneBuilder builder(world, sources, errors);
    return builder.BuildScene(scene, fileName);
}

GameObject* SceneLoader::InstantiatePrefab(World& world, const std::string& path, Transform* parent,
                                           std::vector<std::string>& errors) {
    SceneSources sources;
    if (!sources.AddPrefab(path, errors)) return nullptr;
    SceneBuilder builder(world, sources, errors);
    // Resolve with an empty base gives the normalised spelling AddPrefab stored the content under:
    // "prefabs/./Door.json" is kept as "prefabs/Door.json".
    return builder.BuildPrefab(SceneSources::Resolve("", path), parent);
}

bool SceneLoader::IsValidSceneName(const std::string& name, std::string& error) {
    bool ok = !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
              name.find("..") == std::string::npos;
    // The cast keeps UTF-8 names valid: where char is signed, bytes from 0x80 up are negative and
    // would fail the test for control characters.
    for (char c : name) ok = ok && static_cast<unsigned char>(c) >= 0x20 && c != 0x7f;
    if (!ok) error = "invalid scene name \"" + name + "\": a scene name may not be empty or contain \"/\", \"\\\", \"..\" or control characters";
    return ok;
}

void SceneLoader::InstallSceneSource(World& world, std::string sceneDir) {
    World::SceneSource source;
    // Captures `sceneDir` by value because the callback outlives this call.
    source.prepare = [sceneDir](const std::string& name, std::string& error) -> std::shared_ptr<void> {
        if (!IsValidSceneName(name, error)) return nullptr;
        timings::Scope timing(timings::kSceneParse);
        auto prepared = std::make_shared<PreparedScene>();
        prepared->file = platform::JoinPath(sceneDir, name + ".json");
        if (!JsonFile::Read(prepared->file, prepared->content, error)) return nullptr;
        std::vector<std::string> errors;
        if (!prepared->sources.AddScene(prepared->content, prepared->file, errors)) {
            error = JoinLines(errors);
            return nullptr;
        }
        return prepared;
    };
    source.build = [](World& w, const std::string&, const std::shared_ptr<void>& data, std::string& error) {
        // The cast holds only because prepare returns a PreparedScene or null. Declared before the
        // builder, this local is destroyed after it and keeps the sources alive.
        auto prepared = std::static_pointer_cast<PreparedScene>(data);
        if (!prepared) {
            error = "the scene was not prepared";
            return false;
        }
        std::vector<std::string> errors;
        timings::Scope timing(timings::kSceneBuild);
        SceneBuilder builder(w, prepared->sources, errors);
        bool ok = builder.BuildScene(prepared->content, prepared->file);
        if (!ok) error = JoinLines(errors);
        return ok;
    };
    world.SetSceneSource(std::move(source));
}

}  // namespace engine
