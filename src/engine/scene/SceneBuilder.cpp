/*
 * Turns parsed scene and prefab JSON into live objects of a World. A build starts with Begin,
 * walks the nodes recursively, loading component fields as it goes, and ends with Finish, which
 * runs the reference fixes put off until the objects exist. Problems are gathered in errors_
 * instead of stopping the walk, and a build succeeds when that list has not grown. While a field
 * loads, at_, loadingField_ and assetError_ tell the callbacks which value they are serving. Every
 * prefab and base scene must already be in the SceneSources, because nothing here reads those
 * files.
 */
#include "engine/scene/SceneBuilder.h"

#include <algorithm>
#include <filesystem>
#include <span>

#include "engine/core/Component.h"
#include "engine/core/Layers.h"
#include "engine/core/World.h"
#include "engine/scene/AssetProviders.h"
#include "engine/scene/JsonFile.h"

namespace engine {

namespace {
// The key tables serve both as the test for a known key and as the list printed in the error text,
// so a new key has to be added here as well as handled in the code that applies it.
constexpr std::string_view kPlainKeys[] = {
    "name", "active", "tag", "layer", "position", "rotation", "scale", "components", "children"};
constexpr std::string_view kInstanceKeys[] = {
    "prefab", "name", "active", "tag", "layer", "position", "rotation", "scale", "overrides", "children"};
// An override changes an object that already exists, so it can take neither "prefab" nor
// "children". Its "components" is an object keyed by type name, not the list a plain node has.
constexpr std::string_view kOverrideKeys[] = {
    "name", "active", "tag", "layer", "position", "rotation", "scale", "components"};
constexpr std::string_view kSceneKeys[] = {"scene", "assets", "objects"};
constexpr std::string_view kDerivedSceneKeys[] = {"base", "remove", "add", "overrides"};

using Keys = std::span<const std::string_view>;

bool Contains(Keys keys, std::string_view k) {
    return std::find(keys.begin(), keys.end(), k) != keys.end();
}

std::string UnknownKey(const std::string& key, Keys keys) {
    std::string s = "unknown key \"" + key + "\" (expected";
    for (std::string_view k : keys) s += " \"" + std::string(k) + "\"";
    return s + ")";
}

std::string FieldList(const TypeInfo& type) {
    if (type.fields.empty()) return type.name + " has no fields";
    std::string s = type.name + " has";
    for (const FieldInfo& f : type.fields) s += " " + f.name;
    return s;
}

// Strips the folder and the last extension: "ui/Door.json" gives "Door", while
// "ui/Door.prefab.json" gives "Door.prefab". The result is the default name of a prefab's root.
std::string Stem(const std::string& path) { return std::filesystem::path(path).stem().string(); }
}  // namespace

SceneBuilder::SceneBuilder(World& world, const SceneSources& sources, std::vector<std::string>& errors)
    : world_(world), scene_(world.scene()), sources_(sources), errors_(errors) {}

SceneBuilder::~SceneBuilder() = default;

// Joins the parts of the place that are set and leaves out empty ones, for example "a.json:
// /Hall/Door: components: expected a list, found ...". Callers judge success by the size of
// errors_, so a call here fails the build in progress.
void SceneBuilder::Error(const Where& at, const std::string& message) {
    std::string s = at.file;
    if (!at.object.empty()) s += ": " + at.object;
    if (!at.field.empty()) s += ": " + at.field;
    errors_.push_back(s + ": " + message);
}

// ---- whole builds ----------------------------------------------------------------------------

void SceneBuilder::Begin() {
    // From here until EndBuild in Finish the scene is in build mode. The lists are cleared because
    // they hold pointers and indices that belong to one build.
    scene_.BeginBuild();
    created_.clear();
    pending_.clear();
    pendingByField_.clear();
}

// The caller passes the error count it saw on entry, so messages left in the list by earlier work
// do not fail this build, while those from its own checks do.
bool SceneBuilder::Finish(std::size_t errorsBefore) {
    // Must come before the error count is compared: a fix that cannot find its target adds an
    // error, and that has to undo the build too.
    ResolvePending();
    pending_.clear();
    pendingByField_.clear();
    bool ok = errors_.size() == errorsBefore;
    if (!ok) {
        // Nothing of a broken file stays: no Awake has run yet, so the objects just go.
        for (GameObject* o : created_) scene_.DestroyImmediate(*o);
        created_.clear();
    }
    // Closes the build on success and on failure alike. On failure the objects are destroyed
    // first, while the scene is still in build mode.
    scene_.EndBuild();
    return ok;
}

// Checks the outer shape of a scene before anything is built, so that the later steps can iterate
// and read strings without testing types again. It goes on after a wrong key to report as many
// problems as possible in one run. The contents of the object nodes are left to BuildNode.
bool SceneBuilder::CheckSceneKeys(const Json& scene, const Where& at, bool isBase) {
    const std::size_t before = errors_.size();
    if (!scene.is_object()) {
        Error(at, std::string("expected a scene: an object {\"objects\": [...]}, found ") + JsonFile::KindOf(scene));
        return false;
    }
    for (auto& [k, v] : scene.items()) {
        if (!Contains(kSceneKeys, k) && !Contains(kDerivedSceneKeys, k)) {
            std::vector<std::string_view> all(std::begin(kSceneKeys), std::end(kSceneKeys));
            all.insert(all.end(), std::begin(kDerivedSceneKeys), std::end(kDerivedSceneKeys));
            Error(at, UnknownKey(k, all));
        }
    }
    if (auto it = scene.find("scene"); it != scene.end() && !it->is_string())
        Error(at, "\"scene\": expected the scene's name as a text");
    if (auto it = scene.find("objects"); it != scene.end() && !it->is_array())
        Error(at, std::string("\"objects\": expected a list of objects, found ") + JsonFile::KindOf(*it));
    if (auto it = scene.find("assets"); it != scene.end() && !it->is_array())
        Error(at, std::string("\"assets\": expected a list of file paths, found ") + JsonFile::KindOf(*it));
    const bool derived = scene.contains("base");  // a base's own "base" is refused when it is read
    for (std::string_view k : {"remove", "add", "overrides"})
        if (!derived && scene.contains(k))
            Error(at, "\"" + std::string(k) + "\": only a scene made from another (\"base\") takes it");
    // A base scene is done here: the remaining checks concern keys that only a derived scene may
    // use, and the loop above has already refused "remove", "add" and "overrides" in a scene
    // without "base".
    if (isBase) return errors_.size() == before;
    if (derived && !scene["base"].is_string())
        Error(at, "\"base\": expected the path of the scene this one is made from");
    if (auto it = scene.find("remove"); it != scene.end()) {
        if (!it->is_array()) {
            Error(at, std::string("\"remove\": expected a list of object paths, found ") + JsonFile::KindOf(*it));
        } else {
            for (const Json& e : *it) {
                // "/A/B" or "/A/*": from the scene root, no empty step, "*" only as the last.
                bool ok = e.is_string();
                // An entry that is not a text becomes an empty string, which the length test below
                // rejects, so front and back are not called on it.
                const std::string s = ok ? e.get<std::string>() : std::string();
                ok = ok && s.size() > 1 && s.front() == '/' && s.back() != '/' && s.find("//") == std::string::npos;
                const std::size_t star = s.find('*');
                ok = ok && (star == std::string::npos || (star == s.size() - 1 && s[star - 1] == '/' && star > 1));
                if (!ok) Error(at, "\"remove\": expected \"/Path/To/Object\" or \"/Path/*\", found " + e.dump());
            }
        }
    }
    // Only the form of the path is tested. Whether an object is there can be known only once the
    // base and the scene's own objects are built, so FindFromRoot reports that later.
    if (auto it = scene.find("add"); it != scene.end()) {
        if (!it->is_object()) {
            Error(at, std::string("\"add\": expected an object {\"/Path\": [objects]}, found ") + JsonFile::KindOf(*it));
        } else {
            for (auto& [under, nodes] : it->items()) {
                if (under.empty() || under.front() != '/')
                    Error(at, "\"add\": \"" + under + "\": expected a path from the scene root (\"/Canvas\")");
                else if (!nodes.is_array())
                    Error(at, "\"add\": \"" + under + "\": expected a list of objects, found " + JsonFile::KindOf(nodes));
            }
        }
    }
    if (auto it = scene.find("overrides"); it != scene.end()) {
        if (!it->is_object()) {
            Error(at, std::string("\"overrides\": expected an object {\"/Path\": {...}}, found ") + JsonFile::KindOf(*it));
        } else {
            for (auto& [target, value] : it->items())
                if (target.empty() || target.front() != '/')
                    Error(at, "\"overrides\": \"" + target + "\": expected a path from the scene root");
        }
    }
    return errors_.size() == before;
}

// Runs before the objects of the same file are built, because their fields look assets up by name
// through FindAsset while loading. Paths are resolved against the file that lists them, so a base
// keeps its own meaning of a relative path. A failed asset is reported and the rest are still
// tried.
void SceneBuilder::LoadSceneAssets(const Json& scene, const Where& at) {
    auto assets = scene.find("assets");
    if (assets == scene.end()) return;
    for (std::size_t i = 0; i < assets->size(); ++i) {
        const Json& a = (*assets)[i];
        std::string label = "assets[" + std::to_string(i) + "]";
        if (!a.is_string()) {
            Error(at, label + ": expected a file path");
            continue;
        }
        std::string path = SceneSources::Resolve(at.file, a.get<std::string>());
        std::string error;
        if (!AssetProviders::LoadFile(path, error)) Error(at, label + " \"" + path + "\": " + error);
    }
}

// Layers a scene in a fixed order: the base's objects without the removed ones, the scene's own
// objects, the additions, then the overrides. Each step may name what earlier ones built. The
// early returns come before Begin, so they leave nothing to undo.
bool SceneBuilder::BuildScene(const Json& scene, const std::string& file) {
    const std::size_t before = errors_.size();
    Where at;
    at.file = file;
    if (!CheckSceneKeys(scene, at, false)) return false;
    const Json* base = nullptr;
    Where baseAt;
    if (auto it = scene.find("base"); it != scene.end()) {
        baseAt.file = SceneSources::Resolve(file, it->get<std::string>());
        base = sources_.FindBase(baseAt.file);
        if (!base) {
            Error(at, "base \"" + it->get<std::string>() + "\": " + baseAt.file + " was not read");
            return false;
        }
        if (!CheckSceneKeys(*base, baseAt, true)) return false;
    }

    // Set before any node is built: BuildNode compares each parent with it to decide which objects
    // Finish has to destroy after a failure. Null stands for the scene root.
    topParent_ = nullptr;
    Begin();
    if (base) {
        LoadSceneAssets(*base, baseAt);
        auto removed = scene.find("remove");
        // Non-null only while the base's nodes are built. The scene's own objects are therefore
        // not filtered and may reuse the path of an object that was removed.
        removed_ = removed == scene.end() ? nullptr : &*removed;
        removalsUsed_.clear();
        if (auto objects = base->find("objects"); objects != base->end())
            for (const Json& node : *objects) BuildNode(node, nullptr, baseAt, "", nullptr, nullptr, 0);
        // An entry that removed nothing is an error, which catches a path that went stale when the
        // base was changed. An entry for a child of an object that is itself removed also ends up
        // here, since that child is never visited.
        if (removed_)
            for (const Json& e : *removed_)
                if (!removalsUsed_.count(e.get<std::string>()))
                    Error(at, "\"remove\": " + e.dump() + ": no such object in the base scene " + baseAt.file);
        removed_ = nullptr;
    }
    LoadSceneAssets(scene, at);
    if (auto objects = scene.find("objects"); objects != scene.end())
        for (const Json& node : *objects) BuildNode(node, nullptr, at, "", nullptr, nullptr, 0);
    if (auto add = scene.find("add"); add != scene.end()) {
        for (auto& [under, nodes] : add->items()) {
            Where w = at;
            w.field = "add \"" + under + "\"";
            GameObject* target = FindFromRoot(under, w);
            if (!target) continue;
            // Counts the level of the new children so that the nesting limit holds for the whole
            // tree. For a target "/A/B", B has one ancestor, so depth becomes 2: A is at 0, B at 1
            // and the added object at 2.
            int depth = 1;
            for (const Transform* p = target->transform().parent(); p; p = p->parent()) ++depth;
            for (const Json& node : nodes)
                BuildNode(node, &target->transform(), at, ObjectPath(target), nullptr, nullptr, depth);
        }
    }
    // Comes last so that overrides can reach added objects as well. An override may rename its
    // target, and entries applied after it must then use the new name, since the lookup goes by
    // current names.
    if (auto overrides = scene.find("overrides"); overrides != scene.end()) {
        for (auto& [target, value] : overrides->items()) {
            Where w = at;
            w.field = "overrides \"" + target + "\"";
            if (GameObject* o = FindFromRoot(target, w)) ApplyOverrideTo(*o, value, at, w);
        }
    }
    bool ok = Finish(before);
    // A name the scene already has is kept. The "scene" text of a base is not used; only the
    // derived file can supply the name.
    if (ok && scene_.name().empty())
        if (auto it = scene.find("scene"); it != scene.end()) scene_.SetName(it->get<std::string>());
    return ok;
}

// Wraps FindObject for paths written from the scene root. A null result means the error has
// already been recorded, whether the object is missing or the path is ambiguous, so callers just
// skip the entry.
GameObject* SceneBuilder::FindFromRoot(const std::string& path, const Where& at) {
    GameObject* o = nullptr;
    at_ = {};
    try {
        o = FindObject(path);
    } catch (const LoadError& e) {
        Error(at, e.what());
        return nullptr;
    }
    if (!o) Error(at, "no object at that path");
    return o;
}

// Gives back the first entry that covers the path, as a pointer into the scene's JSON, which has
// to outlive its use. get_ref throws on a value that is not a string, so this relies on
// CheckSceneKeys having checked the list.
const std::string* SceneBuilder::RemovalOf(const std::string& path) const {
    if (!removed_) return nullptr;
    for (const Json& e : *removed_)
        if (SceneSources::RemovalMatches(e.get_ref<const std::string&>(), path)) return &e.get_ref<const std::string&>();
    return nullptr;
}

// Works out the name a node would get without building it or reporting anything, so that a removal
// can be decided first. It must follow the same precedence as NameOf and BuildInstance, or
// removals would test the wrong path. For {"prefab": "Door.json"} the result is the name written
// in Door.json's root, or "Door" if there is none.
std::string SceneBuilder::PlannedName(const Json& node, const std::string& file, const std::string* nameOverride,
                                      const std::string* fallback, int depth) const {
    if (nameOverride) return *nameOverride;
    if (auto it = node.find("name"); it != node.end() && it->is_string()) return it->get<std::string>();
    auto ref = node.find("prefab");
    if (ref == node.end() || !ref->is_string()) return fallback ? *fallback : std::string();
    // An instance without a name of its own is named by its prefab's root.
    const std::string prefab = SceneSources::Resolve(file, ref->get<std::string>());
    const std::string stem = Stem(prefab);
    const Json* content = sources_.Find(prefab);
    // The depth limit ends the recursion when prefabs refer to each other in a circle. The file
    // stem is good enough then, because BuildInstance reports the cycle if the node is built.
    if (!content || !content->is_object() || depth >= SceneSources::kMaxPrefabDepth) return stem;
    return PlannedName(*content, prefab, nullptr, &stem, depth + 1);
}

// Builds one prefab file under a parent, or at the scene root when the parent is null. Returns
// null if anything in the file was wrong.
GameObject* SceneBuilder::BuildPrefab(const std::string& file, Transform* parent) {
    const std::size_t before = errors_.size();
    const Json* content = sources_.Find(file);
    Where at;
    at.file = file;
    if (!content) {
        Error(at, "prefab was not read");
        return nullptr;
    }
    topParent_ = parent;
    Begin();
    std::string parentPath = parent ? ObjectPath(&parent->gameObject()) : std::string();
    std::string stem = Stem(file);
    // The file itself goes on the stack too, so a prefab that places itself further down is
    // recognised as a cycle.
    instanceStack_.push_back(file);
    GameObject* root = BuildNode(*content, parent, at, parentPath, nullptr, &stem, 0);
    instanceStack_.pop_back();
    // After a failed Finish the root has been destroyed, so its pointer must not be handed out.
    if (!Finish(before)) return nullptr;
    return root;
}

// ---- objects ---------------------------------------------------------------------------------

std::string SceneBuilder::NameOf(const Json& node, const Where& at, const std::string& path,
                                 const std::string* fallback) {
    // Reports a bad or missing name but still returns one, so the build can go on and find further
    // problems; Finish throws the objects away afterwards.
    auto it = node.find("name");
    if (it != node.end()) {
        if (it->is_string()) {
            std::string n = it->get<std::string>();
            // "/" separates the steps of a path and FindObject gives up on an empty step, so an
            // object with such a name could not be referred to.
            if (n.empty() || n.find('/') != std::string::npos) {
                Where w = at;
                w.object = path + "/" + n;
                Error(w, "name: a name must be non-empty and may not contain \"/\"");
            }
            return n;
        }
        Where w = at;
        w.object = path + "/?";
        Error(w, std::string("name: expected a text, found ") + JsonFile::KindOf(*it));
        return "GameObject";
    }
    // Callers pass a fallback only for the root of a prefab file, which may go by its file name.
    // Any other plain object has to state its name.
    if (fallback) return *fallback;
    Where w = at;
    w.object = path + "/?";
    Error(w, "missing \"name\"");
    return "GameObject";
}

// Builds one node and everything below it. Null means that nothing was built for it, either after
// a reported error or because a derived scene removes the object. A non-null prefabDefaultName
// marks the node as the root of a prefab file, and nameOverride is the name chosen by an instance
// outside that file.
GameObject* SceneBuilder::BuildNode(const Json& node, Transform* parent, const Where& outer,
                                    const std::string& parentPath, const std::string* nameOverride,
                                    const std::string* prefabDefaultName, int depth) {
    if (!node.is_object()) {
        Where w = outer;
        w.object = parentPath + "/?";
        Error(w, std::string("expected an object, found ") + JsonFile::KindOf(node));
        return nullptr;
    }
    if (depth >= SceneSources::kMaxObjectDepth) {
        Where w = outer;
        w.object = parentPath;
        Error(w, "objects nested deeper than " + std::to_string(SceneSources::kMaxObjectDepth) + " levels");
        return nullptr;
    }
    if (removed_) {
        // A scene made from this one leaves the object out: nothing of it is built.
        const std::string path = parentPath + "/" + PlannedName(node, outer.file, nameOverride, prefabDefaultName, 0);
        // Runs for nested nodes and prefab contents as well, so a scene can remove an object deep
        // inside an instance of its base. The entry is noted so that BuildScene can tell which
        // ones matched.
        if (const std::string* entry = RemovalOf(path)) {
            removalsUsed_.insert(*entry);
            return nullptr;
        }
    }
    if (node.contains("prefab")) return BuildInstance(node, parent, outer, parentPath, nameOverride, depth);

    // Called even when an instance supplies the name, so that a bad "name" inside the prefab file
    // is still reported.
    std::string name = NameOf(node, outer, parentPath, prefabDefaultName);
    if (nameOverride) name = *nameOverride;
    GameObject& o = scene_.CreateObject(name, parent);
    // Records just the topmost objects of this build. Objects below them are not listed, so the
    // cleanup in Finish counts on them going with their ancestors.
    if (parent == topParent_) created_.push_back(&o);

    Where at = outer;
    at.object = parentPath + "/" + name;
    // Relative references in this file now start at the prefab's root. The children receive this
    // same place as their outer one, so the root carries down through the file.
    if (prefabDefaultName) at.root = &o.transform();  // the root of a prefab file
    // Under an interface node the parent's layer and a layout of its own are given, so a file
    // writes only what differs.
    const TypeInfo* passed = parent ? PassedToChildren(parent->gameObject()) : nullptr;
    // Must precede ApplyHeader, so that a "layer" written in the node replaces the inherited one.
    if (passed) o.SetLayer(parent->gameObject().layer());
    ApplyHeader(o, node, at, NodeKind::Plain);

    auto components = node.find("components");
    // Added ahead of the listed components, and only if the node does not list that type or one
    // derived from it, so the object does not get two.
    if (passed && !ListsComponent(node, *passed)) o.AddComponent(*passed);
    if (components != node.end()) {
        if (!components->is_array()) {
            Error(at, std::string("components: expected a list, found ") + JsonFile::KindOf(*components));
        } else {
            for (std::size_t i = 0; i < components->size(); ++i) AddComponent(o, (*components)[i], at, i);
        }
    }
    // Children follow the components because PassedToChildren inspects the parent's finished
    // component list to decide what each child is given.
    if (auto it = node.find("children"); it != node.end()) {
        if (!it->is_array()) {
            Error(at, std::string("children: expected a list, found ") + JsonFile::KindOf(*it));
        } else {
            for (const Json& child : *it)
                BuildNode(child, &o.transform(), at, at.object, nullptr, nullptr, depth + 1);
        }
    }
    return &o;
}

// Builds the root of the prefab through BuildNode, then lays the instance's own header, overrides
// and extra children over it, in that order. The later values win over those in the prefab file.
GameObject* SceneBuilder::BuildInstance(const Json& node, Transform* parent, const Where& outer,
                                        const std::string& parentPath, const std::string* nameOverride,
                                        int depth) {
    const Json& ref = node["prefab"];
    if (!ref.is_string()) {
        Where w = outer;
        w.object = parentPath + "/?";
        Error(w, std::string("prefab: expected a prefab file path, found ") + JsonFile::KindOf(ref));
        return nullptr;
    }
    std::string file = SceneSources::Resolve(outer.file, ref.get<std::string>());
    std::string stem = Stem(file);
    // The nearest name wins: an outer instance, then this instance, then the prefab's own.
    std::string name;
    const std::string* instanceName = nameOverride;
    if (!instanceName && node.contains("name")) {
        name = NameOf(node, outer, parentPath, nullptr);
        instanceName = &name;
    }
    Where here = outer;
    here.object = parentPath + "/" + (instanceName ? *instanceName : stem);

    const Json* content = sources_.Find(file);
    if (!content) {
        Error(here, "prefab \"" + ref.get<std::string>() + "\": " + file + " was not read");
        return nullptr;
    }
    // If A places B and B places A again, the stack holds A and B when A is met the second time,
    // and the build of that branch stops. Placing the same prefab twice side by side is fine, as
    // the file leaves the stack after each instance.
    if (std::find(instanceStack_.begin(), instanceStack_.end(), file) != instanceStack_.end() ||
        int(instanceStack_.size()) >= SceneSources::kMaxPrefabDepth) {
        Error(here, "prefab \"" + ref.get<std::string>() + "\": prefab cycle through " + file);
        return nullptr;
    }
    instanceStack_.push_back(file);
    Where inside;
    inside.file = file;
    // The depth is passed on unchanged because the prefab's root takes the place of the instance
    // node and adds no level. The place starts afresh with the prefab's file, so relative paths
    // inside it resolve from there.
    GameObject* root = BuildNode(*content, parent, inside, parentPath, instanceName, &stem, depth);
    instanceStack_.pop_back();
    // The reason is already on record: an error inside the prefab, or a removal.
    if (!root) return nullptr;

    Where at = outer;
    at.object = parentPath + "/" + root->name();
    ApplyHeader(*root, node, at, NodeKind::Instance);
    // Applied before the extra children exist, so an override path cannot name one of them, and a
    // child that shares a name with a prefab object cannot make the path ambiguous.
    if (auto it = node.find("overrides"); it != node.end()) {
        if (!it->is_object()) {
            Where w = at;
            w.field = "overrides";
            Error(w, std::string("expected an object {\"path/in/prefab\": {...}}, found ") + JsonFile::KindOf(*it));
        } else {
            for (auto& [target, value] : it->items()) ApplyOverride(*root, target, value, at);
        }
    }
    if (auto it = node.find("children"); it != node.end()) {
        if (!it->is_array()) {
            Error(at, std::string("children: expected a list, found ") + JsonFile::KindOf(*it));
        } else {
            // Written in the outer file: relative paths there keep the outer meaning.
            for (const Json& child : *it)
                BuildNode(child, &root->transform(), at, at.object, nullptr, nullptr, depth + 1);
        }
    }
    return root;
}

// Applies the keys that plain nodes, instances and overrides have in common; the kind picks which
// are allowed. Keys such as "components" or "children" pass the test but are handled by the
// callers. Each value has its own try block, so one bad value does not hide problems in the
// others.
void SceneBuilder::ApplyHeader(GameObject& o, const Json& node, const Where& at, NodeKind kind) {
    Keys keys = kind == NodeKind::Plain ? Keys(kPlainKeys) : kind == NodeKind::Instance ? Keys(kInstanceKeys) : Keys(kOverrideKeys);
    for (auto& [k, v] : node.items()) {
        Where w = at;
        w.field = k;
        if (!Contains(keys, k)) {
            // The message already quotes the key, so it is taken out of the place.
            w.field.clear();
            Error(w, UnknownKey(k, keys));
            continue;
        }
        try {
            if (k == "active") {
                if (!v.is_boolean()) throw LoadError("expected true or false");
                o.SetActive(v.get<bool>());
            } else if (k == "tag") {
                if (!v.is_string()) throw LoadError("expected a text");
                o.SetTag(v.get<std::string>());
            } else if (k == "layer") {
                o.SetLayer(LoadLayer(v));
            } else if (k == "position") {
                Vec3 p;
                LoadFloats(v, &p[0], 3, "[x, y, z]");
                o.transform().SetLocalPosition(p);
            } else if (k == "rotation") {
                Vec3 e;
                LoadFloats(v, &e[0], 3, "Euler degrees [x, y, z]");
                o.transform().SetLocalEulerAngles(e);
            } else if (k == "scale") {
                Vec3 s;
                LoadFloats(v, &s[0], 3, "[x, y, z]");
                o.transform().SetLocalScale(s);
            } else if (k == "name" && kind == NodeKind::Override) {
                if (!v.is_string() || v.get<std::string>().empty() ||
                    v.get<std::string>().find('/') != std::string::npos)
                    throw LoadError("expected a non-empty text without \"/\"");
                o.SetName(v.get<std::string>());
            }
        } catch (const LoadError& e) {
            Error(w, e.what());
        }
    }
}

// ---- components and fields -------------------------------------------------------------------

const TypeInfo* SceneBuilder::PassedToChildren(const GameObject& parent) {
    // Climbs from each component's type through its bases and returns the first type flagged for
    // passing on. That may be a base of the actual component, in which case the children get the
    // base type and not the derived one.
    for (const auto& c : parent.components())
        for (const TypeInfo* t = &c->type(); t; t = t->base)
            if (t->passedToChildren) return t;
    return nullptr;
}

// Malformed entries are skipped without a message, because AddComponent meets them again and
// reports them. A listed type derived from the wanted one counts as a match.
bool SceneBuilder::ListsComponent(const Json& node, const TypeInfo& type) {
    auto it = node.find("components");
    if (it == node.end() || !it->is_array()) return false;
    for (const Json& entry : *it) {
        if (!entry.is_object()) continue;
        auto name = entry.find("type");
        if (name == entry.end() || !name->is_string()) continue;
        if (const TypeInfo* listed = TypeRegistry::Get().Find(name->get<std::string>()); listed && listed->IsA(type))
            return true;
    }
    return false;
}

// Adds one listed component and fills in its fields. The index appears only in messages about the
// entry itself; once the type is known, LoadFields names places as "Type.field" instead.
void SceneBuilder::AddComponent(GameObject& o, const Json& entry, const Where& at, std::size_t index) {
    Where w = at;
    w.field = "components[" + std::to_string(index) + "]";
    if (!entry.is_object()) {
        Error(w, std::string("expected an object {\"type\": ...}, found ") + JsonFile::KindOf(entry));
        return;
    }
    auto t = entry.find("type");
    if (t == entry.end() || !t->is_string()) {
        Error(w, "expected \"type\": the component's type name");
        return;
    }
    const std::string typeName = t->get<std::string>();
    const TypeInfo* type = TypeRegistry::Get().Find(typeName);
    if (!type) {
        Error(w, "unknown component type \"" + typeName + "\"");
        return;
    }
    if (!type->create) {
        Error(w, "component type \"" + typeName + "\" cannot be created (abstract)");
        return;
    }
    Component* c = o.AddComponent(*type);
    if (!c) {
        Error(w, "component type \"" + typeName + "\" cannot be created");
        return;
    }
    LoadFields(*c, *type, entry, at);
}

// Used for new components and for overrides. "type" was consumed by the caller, and "enabled"
// belongs to the component itself, so it is handled before the type's declared fields are
// searched.
void SceneBuilder::LoadFields(Component& c, const TypeInfo& type, const Json& values, const Where& at) {
    for (auto& [k, v] : values.items()) {
        if (k == "type") continue;
        Where w = at;
        w.field = type.name + "." + k;
        if (k == "enabled") {
            if (!v.is_boolean()) Error(w, "expected true or false");
            else c.SetEnabled(v.get<bool>());
            continue;
        }
        const FieldInfo* f = type.FindField(k);
        if (!f) {
            Error(w, "unknown field (" + FieldList(type) + ")");
            continue;
        }
        LoadField(c, type, *f, v, at);
    }
}

void SceneBuilder::LoadField(Component& c, const TypeInfo& type, const FieldInfo& field, const Json& value,
                             const Where& at) {
    // A later value (an instance's override) replaces the earlier one: its pending reference fixes
    // must not run, they may point into storage the new value has replaced.
    auto key = std::make_pair(static_cast<const Component*>(&c), field.name);
    // Entries are marked and not erased, since the stored numbers are positions in pending_ and
    // erasing would shift them. If a field deferred fix 3 and an override loads it again, fix 3 is
    // cancelled and the new one is filed under the same key.
    if (auto it = pendingByField_.find(key); it != pendingByField_.end()) {
        for (std::size_t i : it->second) pending_[i].cancelled = true;
        it->second.clear();
    }
    at_ = at;
    at_.field = type.name + "." + field.name;
    // Tells Defer which field a fix belongs to while load runs, so that a later value for the same
    // field can find and cancel it.
    loadingField_ = key;
    assetError_.clear();
    try {
        field.load(c, value, *this);
    } catch (const LoadError& e) {
        std::string m = e.what();
        // The asset lookup itself only returns null. If the field's loader then throws, the reason
        // kept by FindAsset is added in brackets.
        if (!assetError_.empty()) m += " (" + assetError_ + ")";
        Error(at_, m);
    } catch (const std::exception& e) {
        Error(at_, std::string("value not accepted: ") + e.what());
    }
    loadingField_ = {};
    at_ = {};
}

// Applies one entry of an instance's "overrides". The target is sought from the instance's root:
// "." is the root itself and "Panel/Title" a grandchild. A leading "/" is refused because it would
// start at the scene root.
void SceneBuilder::ApplyOverride(GameObject& root, const std::string& target, const Json& value,
                                 const Where& instance) {
    Where w = instance;
    w.field = "overrides \"" + target + "\"";
    if (target.empty() || target.front() == '/') {
        Error(w, "expected a path relative to the instance (\".\" for the instance itself)");
        return;
    }
    GameObject* o = nullptr;
    at_ = instance;
    at_.root = &root.transform();
    try {
        o = FindObject(target);
    } catch (const LoadError& e) {
        // at_ is reset on the failing path as well, so that the next lookup does not start from
        // this instance by mistake.
        at_ = {};
        Error(w, e.what());
        return;
    }
    at_ = {};
    if (!o) {
        Error(w, "no object at that path in this instance");
        return;
    }
    // Relative references in the values are relative to the instance, like the override paths.
    Where inside = instance;
    inside.root = &root.transform();
    ApplyOverrideTo(*o, value, inside, w);
}

// Shared by scene overrides and instance overrides. w names the override entry, for errors in the
// value as a whole; scope supplies the file and the root from which references in the values are
// resolved.
void SceneBuilder::ApplyOverrideTo(GameObject& target, const Json& value, const Where& scope, const Where& w) {
    GameObject* o = &target;
    if (!value.is_object()) {
        Error(w, std::string("expected an object, found ") + JsonFile::KindOf(value));
        return;
    }
    // Messages name the object overridden.
    Where at = scope;
    // Taken before the header is applied, so if the override renames the object, its messages
    // still show the path under which it was found.
    at.object = ObjectPath(o);
    ApplyHeader(*o, value, at, NodeKind::Override);
    auto comps = value.find("components");
    if (comps == value.end()) return;
    if (!comps->is_object()) {
        Where cw = at;
        cw.field = "components";
        Error(cw, std::string("expected an object {\"Type\": {\"field\": value}}, found ") + JsonFile::KindOf(*comps));
        return;
    }
    // Overrides change the fields of components the object already has; they do not add new ones,
    // and a type that is not on the object is an error.
    for (auto& [entry, fields] : comps->items()) {
        Where cw = at;
        cw.field = entry;
        // "Type" or "Type[i]" when the object has several of that type.
        std::string typeName = entry;
        long index = -1;
        // For "Light[1]" the bracket is at 5 and the length is 8, so the type name is "Light" and
        // the digits are the 8 - 5 - 2 = 1 character from position 6. Without a closing bracket at
        // the end the whole key is taken as a type name.
        if (std::size_t open = entry.find('['); open != std::string::npos && entry.back() == ']') {
            typeName = entry.substr(0, open);
            std::string digits = entry.substr(open + 1, entry.size() - open - 2);
            // At most six digits are accepted, which keeps std::stol within range, and a sign is
            // refused because it is not a digit.
            if (digits.empty() || digits.size() > 6 ||
                !std::all_of(digits.begin(), digits.end(), [](char ch) { return ch >= '0' && ch <= '9'; })) {
                Error(cw, "expected \"Type\" or \"Type[index]\"");
                continue;
            }
            index = std::stol(digits);
        }
        const TypeInfo* type = TypeRegistry::Get().Find(typeName);
        if (!type) {
            Error(cw, "unknown component type \"" + typeName + "\"");
            continue;
        }
        std::vector<Component*> matches;
        // Naming a base type also matches components derived from it. Matches keep the order of
        // the object's component list, and that order is what the index counts.
        for (auto& c : o->components())
            if (type->isInstance ? type->isInstance(*c) : c->type().IsA(*type)) matches.push_back(c.get());
        if (matches.empty()) {
            Error(cw, "the object has no " + typeName);
            continue;
        }
        if (index < 0 && matches.size() > 1) {
            Error(cw, "the object has " + std::to_string(matches.size()) + " components of this type; write \"" +
                          typeName + "[0]\" .. \"" + typeName + "[" + std::to_string(matches.size() - 1) + "]\"");
            continue;
        }
        // The size is converted to long because index is -1 when none was written; compared as an
        // unsigned number, -1 would look too large.
        if (index >= long(matches.size())) {
            Error(cw, "the object has only " + std::to_string(matches.size()) + " " + typeName);
            continue;
        }
        if (!fields.is_object()) {
            Error(cw, std::string("expected an object {\"field\": value}, found ") + JsonFile::KindOf(fields));
            continue;
        }
        Component& c = *matches[std::size_t(index < 0 ? 0 : index)];
        // Passes the component's actual type and not the one named in the key, so an entry written
        // with a base type can still set fields of the derived type.
        LoadFields(c, c.type(), fields, at);
    }
}

// ---- references --------------------------------------------------------------------------------

GameObject* SceneBuilder::FindObject(std::string_view path) {
    // Walks a path one name at a time. Null means not found, while an ambiguous step throws
    // LoadError. Paths without a leading "/" start at at_.root if there is one, otherwise at the
    // scene root, so at_ must be set before the call.
    if (path.empty()) return nullptr;
    if (path == ".") return at_.root ? &at_.root->gameObject() : nullptr;
    std::string_view rest = path;
    const std::vector<Transform*>* level = &scene_.rootTransforms();
    std::string under = "the scene root";
    Transform* here = nullptr;  // the object whose children `level` holds; null for the scene root
    if (rest.front() == '/') {
        rest.remove_prefix(1);
    } else if (at_.root) {
        here = at_.root;
        level = &at_.root->children();
        under = "\"" + ObjectPath(&at_.root->gameObject()) + "\"";
    }
    while (true) {
        std::size_t slash = rest.find('/');
        std::string_view name = rest.substr(0, slash);
        // An empty step comes from a path such as "/", "A/" or "A//B".
        if (name.empty()) return nullptr;
        // ".." climbs out of the instance, so furniture placed as a prefab can name its
        // neighbours in the file that placed it ("../Door1").
        if (name == "..") {
            // Nothing lies above the scene root, so climbing further finds no object. For
            // "../Door1" from an instance under Hall, the first step moves to Hall and the second
            // searches Hall's children.
            if (!here) return nullptr;
            here = here->parent();
            level = here ? &here->children() : &scene_.rootTransforms();
            under = here ? "\"" + ObjectPath(&here->gameObject()) + "\"" : std::string("the scene root");
            if (slash == std::string_view::npos) return here ? &here->gameObject() : nullptr;
            rest.remove_prefix(slash + 1);
            continue;
        }
        Transform* match = nullptr;
        int count = 0;
        for (Transform* t : *level) {
            // Objects already marked destroyed are passed over, so they neither match nor make a
            // name ambiguous.
            if (t->gameObject().destroyed() || t->gameObject().name() != name) continue;
            if (!match) match = t;
            ++count;
        }
        // All siblings are counted before choosing, because taking the first would make the result
        // depend on the order in the file. This holds for each step, not just the last.
        if (count > 1)
            throw LoadError("path \"" + std::string(path) + "\" is ambiguous: " + std::to_string(count) +
                            " objects named \"" + std::string(name) + "\" under " + under);
        if (!match) return nullptr;
        if (slash == std::string_view::npos) return &match->gameObject();
        rest.remove_prefix(slash + 1);
        here = match;
        level = &match->children();
        under = "\"" + ObjectPath(&match->gameObject()) + "\"";
    }
}

// Called by a field's loader when a reference may point to an object not built yet. The current
// place is copied along, so the fix later resolves relative paths from the same root and reports
// errors at the same field.
void SceneBuilder::Defer(std::function<void()> fix) {
    pendingByField_[loadingField_].push_back(pending_.size());
    pending_.push_back({at_, std::move(fix), false});
}

// Looks up a loaded asset and returns null if there is none. The reason is kept instead of
// reported, which leaves it to the field's loader to decide whether a missing asset is an error.
void* SceneBuilder::FindAsset(std::string_view kind, std::string_view name) {
    std::string error;
    void* asset = AssetProviders::Find(kind, name, error);
    if (!asset) assetError_ = error;
    return asset;
}

void SceneBuilder::ResolvePending() {
    // A fix may defer again; new entries land at the end and are run by this same loop.
    for (std::size_t i = 0; i < pending_.size(); ++i) {
        if (pending_[i].cancelled) continue;
        // Moved out before the call because a fix that defers again grows pending_, which may
        // relocate its elements while the function is still running. For the same reason the loop
        // goes by index and the handlers look the entry up anew.
        std::function<void()> fix = std::move(pending_[i].fix);
        at_ = pending_[i].at;
        // With no field set, a fix deferred from inside another one is filed under the empty key
        // and is not tied to any field.
        loadingField_ = {};
        try {
            fix();
        } catch (const LoadError& e) {
            Error(pending_[i].at, e.what());
        } catch (const std::exception& e) {
            Error(pending_[i].at, std::string("reference not resolved: ") + e.what());
        }
    }
    at_ = {};
}

}  // namespace engine
