#pragma once
// The files a scene or prefab load needs, read and parsed up front: the prefab files its object
// trees name, recursively. Touches only the file system, so it may run on a worker thread;
// missing or broken prefab files and prefab cycles are found here, before any object is built.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/TypeRegistry.h"

namespace engine {

class SceneSources {
public:
    // Deeper nesting (of prefabs in prefabs, or of objects) is refused rather than recursed into.
    static constexpr int kMaxPrefabDepth = 32;
    static constexpr int kMaxObjectDepth = 256;

    // Reads every prefab named by the objects of a scene file (`file` is the scene's path, used
    // for messages and as the base of relative prefab paths), and the base scene it is made
    // from, if any, with that scene's prefabs. False when any could not be read. References
    // must stay inside the assets folder, the folder above the scene file's folder.
    bool AddScene(const Json& scene, const std::string& file, std::vector<std::string>& errors);
    // Reads a prefab file and every prefab it names.
    bool AddPrefab(const std::string& file, std::vector<std::string>& errors);

    // A prefab named `ref` inside `includingFile`: its path as written in messages.
    static std::string Resolve(const std::string& includingFile, const std::string& ref);
    // The parsed prefab at a path made by Resolve; nullptr when it was not read.
    const Json* Find(const std::string& path) const;
    // The parsed base scene at a path made by Resolve; nullptr when it was not read.
    const Json* FindBase(const std::string& path) const;

    // Whether a scene's "remove" list leaves out the object at `path`: an entry "/A/B" names
    // that object, "/A/*" every child of /A.
    static bool Removes(const Json& removeList, const std::string& path);
    static bool RemovalMatches(const std::string& entry, const std::string& path);

private:
    struct Walk;
    void WalkNode(const Json& node, const std::string& file, const std::string& parentPath, Walk& w, int depth,
                  const Json* removed = nullptr);
    void LoadBase(const std::string& file, const std::string& ref, const Json* removed, Walk& w);
    void LoadPrefab(const std::string& includingFile, const std::string& ref, const std::string& objectPath, Walk& w);

    std::map<std::string, std::shared_ptr<const Json>> byKey_;   // canonical path -> content
    std::map<std::string, std::shared_ptr<const Json>> byPath_;  // path as written -> content
    std::map<std::string, bool> failed_;                          // canonical paths already reported
    std::map<std::string, std::shared_ptr<const Json>> bases_;    // base scenes, by path as written
};

}  // namespace engine
