#pragma once
// Builds objects from parsed scene and prefab files (see SceneLoader.h for the format).
// Every object and field of one build is set inside Scene::BeginBuild/EndBuild, references are
// resolved once every object exists, and only then do Awake and OnEnable run. A build that
// found errors removes every object it made before any lifecycle call.
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/TypeRegistry.h"
#include "engine/scene/SceneSources.h"

namespace engine {

class World;
class Scene;

class SceneBuilder : public LoadContext {
public:
    SceneBuilder(World& world, const SceneSources& sources, std::vector<std::string>& errors);
    ~SceneBuilder() override;

    // The objects of a scene file, at the scene root. True when nothing was wrong.
    bool BuildScene(const Json& scene, const std::string& file);
    // One instance of a prefab file under `parent` (nullptr: at the scene root).
    GameObject* BuildPrefab(const std::string& file, Transform* parent);

    GameObject* FindObject(std::string_view path) override;
    void Defer(std::function<void()> fix) override;
    void* FindAsset(std::string_view kind, std::string_view name) override;

private:
    // Where the values being read come from: relative object paths start at `root` (the
    // prefab instance; nullptr outside prefabs), messages name `file`, `object` and `field`.
    struct Where {
        Transform* root = nullptr;
        std::string file;
        std::string object;
        std::string field;
    };
    struct Pending {
        Where at;
        std::function<void()> fix;
        bool cancelled = false;
    };
    enum class NodeKind { Plain, Instance, Override };

    void Begin();
    bool Finish(std::size_t errorsBefore);
    GameObject* BuildNode(const Json& node, Transform* parent, const Where& at, const std::string& parentPath,
                          const std::string* nameOverride, const std::string* prefabDefaultName, int depth);
    GameObject* BuildInstance(const Json& node, Transform* parent, const Where& at,
                              const std::string& parentPath, const std::string* nameOverride, int depth);
    void ApplyHeader(GameObject& o, const Json& node, const Where& at, NodeKind kind);
    void AddComponent(GameObject& o, const Json& entry, const Where& at, std::size_t index);
    // The component type an object hands down to the objects built under it, if any.
    static const TypeInfo* PassedToChildren(const GameObject& parent);
    static bool ListsComponent(const Json& node, const TypeInfo& type);
    void ApplyOverride(GameObject& root, const std::string& target, const Json& value, const Where& at);
    // An override entry on `target`: references in it are read as in `scope`, `w` names the entry.
    void ApplyOverrideTo(GameObject& target, const Json& value, const Where& scope, const Where& w);
    bool CheckSceneKeys(const Json& scene, const Where& at, bool isBase);
    void LoadSceneAssets(const Json& scene, const Where& at);
    GameObject* FindFromRoot(const std::string& path, const Where& at);
    // The "remove" entry that leaves out the object at `path`, while a base scene is built.
    const std::string* RemovalOf(const std::string& path) const;
    // The name a node's object will get (an instance without a name takes its prefab's).
    std::string PlannedName(const Json& node, const std::string& file, const std::string* nameOverride,
                            const std::string* fallback, int depth) const;
    void LoadFields(Component& c, const TypeInfo& type, const Json& values, const Where& at);
    void LoadField(Component& c, const TypeInfo& type, const FieldInfo& field, const Json& value, const Where& at);
    void ResolvePending();
    void Error(const Where& at, const std::string& message);
    std::string NameOf(const Json& node, const Where& at, const std::string& path, const std::string* fallback);

    World& world_;
    Scene& scene_;
    const SceneSources& sources_;
    std::vector<std::string>& errors_;
    Transform* topParent_ = nullptr;
    std::vector<GameObject*> created_;  // the top objects of this build
    std::vector<std::string> instanceStack_;
    Where at_;  // while a field loads or a deferred fix runs
    std::vector<Pending> pending_;
    std::map<std::pair<const Component*, std::string>, std::vector<std::size_t>> pendingByField_;
    std::pair<const Component*, std::string> loadingField_;
    std::string assetError_;
    const Json* removed_ = nullptr;       // the derived scene's "remove" list while its base is built
    std::set<std::string> removalsUsed_;  // its entries that left something out
};

}  // namespace engine
