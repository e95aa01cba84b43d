/*
 * Builds live GameObjects in a World's scene from parsed scene and prefab JSON. BuildScene and
 * BuildPrefab bracket the work with Begin and Finish; in between, BuildNode and BuildInstance call
 * each other down the tree, creating objects, adding components and loading fields. Field loaders
 * call back into FindObject, FindAsset and Defer, which rely on at_, loadingField_ and assetError_
 * being set for the field at hand. Deferred references run in Finish, once the whole tree exists.
 * Problems go into a shared error list, and if a build added any, Finish removes the objects it
 * created.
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
// These lists both check keys and appear in the error text. A plain object lists its components,
// an instance has "prefab" and "overrides" instead, and an override can neither name a prefab nor
// add children.
constexpr std::string_view kPlainKeys[] = {
    "name", "active", "tag", "layer", "position", "rotation", "scale", "components", "children"};
constexpr std::string_view kInstanceKeys[] = {
    "prefab", "name", "active", "tag", "layer", "position", "rotation", "scale", "overrides", "children"};
constexpr std::string_view kOverrideKeys[] = {
    "name", "active", "tag", "layer", "position", "rotation", "scale", "components"};
constexpr std::string_view kSceneKeys[] = {"scene", "assets", "objects"};

using Keys = std::span<const std::string_view>;

bool Contains(Keys keys, std::string_view k) {
    return std::find(keys.begin(), keys.end(), k) != keys.end();
}

// For the key "nme" in a scene this gives: unknown key "nme" (expected "scene" "assets"
// "objects").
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

// "prefabs/Door.json" gives "Door", the name of a prefab root that has none of its own.
std::string Stem(const std::string& path) { return std::filesystem::path(path).stem().string(); }
}  // namespace

SceneBuilder::SceneBuilder(World& world, const SceneSources& sources, std::vector<std::string>& errors)
    : world_(world), scene_(world.scene()), sources_(sources), errors_(errors) {}

SceneBuilder::~SceneBuilder() = default;

// Joins the parts that are set, giving for example "level.json: /Room/Door: position: " and then
// the message.
void SceneBuilder::Error(const Where& at, const std::string& message) {
    std::string s = at.file;
    if (!at.object.empty()) s += ": " + at.object;
    if (!at.field.empty()) s += ": " + at.field;
    errors_.push_back(s + ": " + message);
}

// ---- whole builds ----------------------------------------------------------------------------

void SceneBuilder::Begin() {
    // Opens the build that Finish closes with EndBuild, so code between the two must not return
    // early. The lists are emptied because a builder may run more than one build.
    scene_.BeginBuild();
    created_.clear();
    pending_.clear();
    pendingByField_.clear();
}

bool SceneBuilder::Finish(std::size_t errorsBefore) {
    // Runs before the error count is compared, because a reference that cannot be resolved must
    // also fail the build.
    ResolvePending();
    pending_.clear();
    pendingByField_.clear();
    bool ok = errors_.size() == errorsBefore;
    if (!ok) {
        // Nothing of a broken file stays: no Awake has run yet, so the objects just go.
        for (GameObject* o : created_) scene_.DestroyImmediate(*o);
        created_.clear();
    }
    scene_.EndBuild();
    return ok;
}

bool SceneBuilder::BuildScene(const Json& scene, const std::string& file) {
    const std::size_t before = errors_.size();
    Where at;
    at.file = file;
    if (!scene.is_object()) {
        Error(at, std::string("expected a scene: an object {\"objects\": [...]}, found ") + JsonFile::KindOf(scene));
        return false;
    }
    for (auto& [k, v] : scene.items()) {
        if (!Contains(kSceneKeys, k)) Error(at, UnknownKey(k, kSceneKeys));
    }
    if (auto it = scene.find("scene"); it != scene.end() && !it->is_string())
        Error(at, "\"scene\": expected the scene's name as a text");
    auto objects = scene.find("objects");
    if (objects != scene.end() && !objects->is_array())
        Error(at, std::string("\"objects\": expected a list of objects, found ") + JsonFile::KindOf(*objects));
    auto assets = scene.find("assets");
    if (assets != scene.end() && !assets->is_array())
        Error(at, std::string("\"assets\": expected a list of file paths, found ") + JsonFile::KindOf(*assets));
    // Shape errors return before Begin, so the scene is not touched. Past this point "objects" and
    // "assets" are arrays if present, and "scene" is a text.
    if (errors_.size() != before) return false;

    topParent_ = nullptr;
    Begin();
    // Asset files are loaded first because fields of the objects below may look up what they
    // provide. A bad entry does not stop the loop, so all bad entries are reported together.
    if (assets != scene.end()) {
        for (std::size_t i = 0; i < assets->size(); ++i) {
            const Json& a = (*assets)[i];
            std::string label = "assets[" + std::to_string(i) + "]";
            if (!a.is_string()) {
                Error(at, label + ": expected a file path");
                continue;
            }
            std::string path = SceneSources::Resolve(file, a.get<std::string>());
            std::string error;
            if (!AssetProviders::LoadFile(path, error)) Error(at, label + " \"" + path + "\": " + error);
        }
    }
    // The empty parent path makes message paths start at the scene root, as in "/Room/Door".
    if (objects != scene.end())
        for (const Json& node : *objects) BuildNode(node, nullptr, at, "", nullptr, nullptr, 0);
    bool ok = Finish(before);
    // Only a successful build names the scene, and only if it has no name yet, so a further scene
    // file built into it keeps the first name.
    if (ok && scene_.name().empty())
        if (auto it = scene.find("scene"); it != scene.end()) scene_.SetName(it->get<std::string>());
    return ok;
}

GameObject* SceneBuilder::BuildPrefab(const std::string& file, Transform* parent) {
    const std::size_t before = errors_.size();
    const Json* content = sources_.Find(file);
    Where at;
    at.file = file;
    if (!content) {
        Error(at, "prefab was not read");
        return nullptr;
    }
    // BuildNode compares parents with this to decide which objects to record for removal; here
    // that is the prefab's root.
    topParent_ = parent;
    Begin();
    std::string parentPath = parent ? ObjectPath(&parent->gameObject()) : std::string();
    std::string stem = Stem(file);
    // The file counts as open while its content is built, so a prefab that refers to itself is
    // caught in BuildInstance.
    instanceStack_.push_back(file);
    GameObject* root = BuildNode(*content, parent, at, parentPath, nullptr, &stem, 0);
    instanceStack_.pop_back();
    // After a failure Finish has already destroyed the root, so the pointer must not be handed
    // out.
    if (!Finish(before)) return nullptr;
    return root;
}

// ---- objects ---------------------------------------------------------------------------------

std::string SceneBuilder::NameOf(const Json& node, const Where& at, const std::string& path,
                                 const std::string* fallback) {
    // Returns a name even after reporting an error, so the build can go on and collect further
    // problems. "/" is refused because FindObject splits paths at it.
    auto it = node.find("name");
    if (it != node.end()) {
        if (it->is_string()) {
            std::string n = it->get<std::string>();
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
    if (fallback) return *fallback;
    Where w = at;
    w.object = path + "/?";
    Error(w, "missing \"name\"");
    return "GameObject";
}

// Creates one object with its components and then its children, or passes the node to
// BuildInstance. nameOverride comes from the instance placing this node and wins over the node's
// own name. prefabDefaultName is set only for the root of a prefab file. Returns null when no
// object could be made.
GameObject* SceneBuilder::BuildNode(const Json& node, Transform* parent, const Where& outer,
                                    const std::string& parentPath, const std::string* nameOverride,
                                    const std::string* prefabDefaultName, int depth) {
    if (!node.is_object()) {
        Where w = outer;
        w.object = parentPath + "/?";
        Error(w, std::string("expected an object, found ") + JsonFile::KindOf(node));
        return nullptr;
    }
    // Children add one level while an instance and the root of its prefab share one, so the limit
    // bounds recursion through nested files too.
    if (depth >= SceneSources::kMaxObjectDepth) {
        Where w = outer;
        w.object = parentPath;
        Error(w, "objects nested deeper than " + std::to_string(SceneSources::kMaxObjectDepth) + " levels");
        return nullptr;
    }
    // prefabDefaultName is not passed on: a prefab whose root is itself an instance takes its name
    // from the prefab it refers to.
    if (node.contains("prefab")) return BuildInstance(node, parent, outer, parentPath, nameOverride, depth);

    // Called even when an override replaces the result, so a bad name in the prefab file is still
    // reported.
    std::string name = NameOf(node, outer, parentPath, prefabDefaultName);
    if (nameOverride) name = *nameOverride;
    GameObject& o = scene_.CreateObject(name, parent);
    // Only objects directly under the build's top parent are recorded. Finish destroys just these
    // and relies on everything nested going with them.
    if (parent == topParent_) created_.push_back(&o);

    Where at = outer;
    at.object = parentPath + "/" + name;
    if (prefabDefaultName) at.root = &o.transform();  // the root of a prefab file
    ApplyHeader(o, node, at, NodeKind::Plain);

    if (auto it = node.find("components"); it != node.end()) {
        if (!it->is_array()) {
            Error(at, std::string("components: expected a list, found ") + JsonFile::KindOf(*it));
        } else {
            for (std::size_t i = 0; i < it->size(); ++i) AddComponent(o, (*it)[i], at, i);
        }
    }
    if (auto it = node.find("children"); it != node.end()) {
        if (!it->is_array()) {
            Error(at, std::string("children: expected a list, found ") + JsonFile::KindOf(*it));
        } else {
            // Children inherit at.root through `at`, so relative references anywhere inside a
            // prefab start from that prefab's root.
            for (const Json& child : *it)
                BuildNode(child, &o.transform(), at, at.object, nullptr, nullptr, depth + 1);
        }
    }
    return &o;
}

// Builds the referenced file's content as a node of its own, then lays this node's header,
// overrides and children over it. With nested instances the inner one is complete before the outer
// one is applied, so the outer values win.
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
    // The reference is resolved against the file it is written in, which inside a nested prefab is
    // not the scene file.
    std::string file = SceneSources::Resolve(outer.file, ref.get<std::string>());
    std::string stem = Stem(file);
    // The nearest name wins: an outer instance, then this instance, then the prefab's own.
    std::string name;
    const std::string* instanceName = nameOverride;
    if (!instanceName && node.contains("name")) {
        name = NameOf(node, outer, parentPath, nullptr);
        instanceName = &name;
    }
    // The prefab's own name is not known until it is built, so messages up to then use the
    // instance's name or the file stem.
    Where here = outer;
    here.object = parentPath + "/" + (instanceName ? *instanceName : stem);

    const Json* content = sources_.Find(file);
    if (!content) {
        Error(here, "prefab \"" + ref.get<std::string>() + "\": " + file + " was not read");
        return nullptr;
    }
    // The stack holds only the files being expanded right now. Two doors side by side from one
    // file are fine, while A placing B placing A is stopped. Reaching the depth limit is reported
    // with the same message.
    if (std::find(instanceStack_.begin(), instanceStack_.end(), file) != instanceStack_.end() ||
        int(instanceStack_.size()) >= SceneSources::kMaxPrefabDepth) {
        Error(here, "prefab \"" + ref.get<std::string>() + "\": prefab cycle through " + file);
        return nullptr;
    }
    instanceStack_.push_back(file);
    Where inside;
    inside.file = file;
    // Passing the stem marks this node as a prefab root, which lets BuildNode set the start for
    // relative paths.
    GameObject* root = BuildNode(*content, parent, inside, parentPath, instanceName, &stem, depth);
    instanceStack_.pop_back();
    if (!root) return nullptr;

    Where at = outer;
    // The real name can differ from the one used above: Door.json with the name "Gate" is "/Gate"
    // from here on.
    at.object = parentPath + "/" + root->name();
    ApplyHeader(*root, node, at, NodeKind::Instance);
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

// Shared by plain objects, instances and overrides; `kind` picks the allowed keys. Keys such as
// "components" and "children" pass the check but match no branch, as the callers handle them. A
// bad value is reported and the remaining keys are still applied.
void SceneBuilder::ApplyHeader(GameObject& o, const Json& node, const Where& at, NodeKind kind) {
    Keys keys = kind == NodeKind::Plain ? Keys(kPlainKeys) : kind == NodeKind::Instance ? Keys(kInstanceKeys) : Keys(kOverrideKeys);
    for (auto& [k, v] : node.items()) {
        Where w = at;
        w.field = k;
        if (!Contains(keys, k)) {
            w.field.clear();
            Error(w, UnknownKey(k, keys));
            continue;
        }
        try {
            if (k == "active") {
                // Thrown rather than reported directly, so these checks and the Load helpers share
                // one catch that adds the key to the message.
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
                // Plain objects and instances got their names when they were built; only an
                // override renames here.
                if (!v.is_string() || v.get<std::string>().empty() ||
                    v.get<std::string>().find('/') != std::string::npos)
                    throw LoadError("expected a non-empty text without \"/\"");
                // Overrides of the same instance handled after this one must use the new name in
                // their paths, since FindObject compares current names.
                o.SetName(v.get<std::string>());
            }
        } catch (const LoadError& e) {
            Error(w, e.what());
        }
    }
}

// ---- components and fields -------------------------------------------------------------------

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
    // A type can be registered without a create function, for instance a base type that is only
    // there to be matched by overrides.
    if (!type->create) {
        Error(w, "component type \"" + typeName + "\" cannot be created (abstract)");
        return;
    }
    Component* c = o.AddComponent(*type);
    if (!c) {
        Error(w, "component type \"" + typeName + "\" cannot be created");
        return;
    }
    // Passes `at` and not `w`, so field messages read "Type.field" instead of "components[2]".
    LoadFields(*c, *type, entry, at);
}

// Used for component entries and for overrides alike. Each unknown or bad field is reported on its
// own and the others are still loaded.
void SceneBuilder::LoadFields(Component& c, const TypeInfo& type, const Json& values, const Where& at) {
    for (auto& [k, v] : values.items()) {
        if (k == "type") continue;
        Where w = at;
        w.field = type.name + "." + k;
        // Handled ahead of the field lookup because it switches the component itself, so a
        // registered field called "enabled" would not be reached.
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
    if (auto it = pendingByField_.find(key); it != pendingByField_.end()) {
        // Entries are marked, not erased, because pendingByField_ refers to positions in pending_
        // and erasing would shift them.
        for (std::size_t i : it->second) pending_[i].cancelled = true;
        it->second.clear();
    }
    // The loader below receives this builder as its context. FindObject and Defer read these
    // members, so they must be set before the call and are reset after it.
    at_ = at;
    at_.field = type.name + "." + field.name;
    loadingField_ = key;
    // Emptied for each field so that a failed lookup in an earlier field is not quoted in this
    // one's message.
    assetError_.clear();
    try {
        field.load(c, value, *this);
    } catch (const LoadError& e) {
        std::string m = e.what();
        // FindAsset returns just null to the loader, so the provider's reason is added here.
        if (!assetError_.empty()) m += " (" + assetError_ + ")";
        Error(at_, m);
    } catch (const std::exception& e) {
        Error(at_, std::string("value not accepted: ") + e.what());
    }
    loadingField_ = {};
    at_ = {};
}

// Applies one entry of "overrides" to the object its path names. "Hinge/Bolt" means the Bolt under
// the Hinge under the instance's root.
void SceneBuilder::ApplyOverride(GameObject& root, const std::string& target, const Json& value,
                                 const Where& instance) {
    Where w = instance;
    w.field = "overrides \"" + target + "\"";
    if (target.empty() || target.front() == '/') {
        Error(w, "expected a path relative to the instance (\".\" for the instance itself)");
        return;
    }
    GameObject* o = nullptr;
    // FindObject starts from at_.root, so it is pointed at this instance for the lookup and
    // cleared on both ways out.
    at_ = instance;
    at_.root = &root.transform();
    try {
        o = FindObject(target);
    } catch (const LoadError& e) {
        at_ = {};
        Error(w, e.what());
        return;
    }
    at_ = {};
    if (!o) {
        Error(w, "no object at that path in this instance");
        return;
    }
    if (!value.is_object()) {
        Error(w, std::string("expected an object, found ") + JsonFile::KindOf(value));
        return;
    }
    // Messages name the object overridden; relative references in the values are relative to
    // the instance, like the override paths themselves.
    Where at = instance;
    at.root = &root.transform();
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
    for (auto& [entry, fields] : comps->items()) {
        Where cw = at;
        cw.field = entry;
        // "Type" or "Type[i]" when the object has several of that type.
        std::string typeName = entry;
        // -1 means that no index was written.
        long index = -1;
        if (std::size_t open = entry.find('['); open != std::string::npos && entry.back() == ']') {
            typeName = entry.substr(0, open);
            // For "Light[1]" the bracket is at 5 and the size is 8, so one character is taken from
            // position 6: "1".
            std::string digits = entry.substr(open + 1, entry.size() - open - 2);
            // Six digits at most keep the value within 999999, so std::stol cannot overflow.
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
        // A base type name also matches components derived from it, so the index counts all of
        // these in the object's component order.
        for (auto& c : o->components())
            if (type->isInstance ? type->isInstance(*c) : c->type().IsA(*type)) matches.push_back(c.get());
        if (matches.empty()) {
            Error(cw, "the object has no " + typeName);
            continue;
        }
        if (index < 0 && matches.size() > 1) {
            // With three matches the message offers "Light[0]" .. "Light[2]".
            Error(cw, "the object has " + std::to_string(matches.size()) + " components of this type; write \"" +
                          typeName + "[0]\" .. \"" + typeName + "[" + std::to_string(matches.size() - 1) + "]\"");
            continue;
        }
        // The size is cast to long so that -1 compares as smaller instead of turning into a huge
        // unsigned number.
        if (index >= long(matches.size())) {
            Error(cw, "the object has only " + std::to_string(matches.size()) + " " + typeName);
            continue;
        }
        if (!fields.is_object()) {
            Error(cw, std::string("expected an object {\"field\": value}, found ") + JsonFile::KindOf(fields));
            continue;
        }
        Component& c = *matches[std::size_t(index < 0 ? 0 : index)];
        // Uses the component's actual type, so an override written under a base type name can also
        // set the derived type's fields.
        LoadFields(c, c.type(), fields, at);
    }
}

// ---- references --------------------------------------------------------------------------------

GameObject* SceneBuilder::FindObject(std::string_view path) {
    // Walks the path one name at a time, with `level` holding the candidates. A leading "/" starts
    // at the scene root, otherwise the search starts below at_.root if that is set. Returns null
    // when nothing is found and throws LoadError when a name is ambiguous.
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
        // An empty part comes from "/" alone, a doubled slash or a trailing one; "Room/" finds
        // Room and then ends here with null.
        if (name.empty()) return nullptr;
        // ".." climbs out of the instance, so furniture placed as a prefab can name its
        // neighbours in the file that placed it ("../Door1").
        if (name == "..") {
            // There is nothing above the scene root. A path that ends exactly there also gives
            // null, because the root is not an object.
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
            // Destroyed objects can still be in the list; they must neither match nor make a name
            // ambiguous.
            if (t->gameObject().destroyed() || t->gameObject().name() != name) continue;
            if (!match) match = t;
            ++count;
        }
        // Checked at every step, so a duplicate in the middle of a path is refused too instead of
        // silently following the first one.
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

void SceneBuilder::Defer(std::function<void()> fix) {
    // The size before push_back is the index the new entry will get. LoadField uses it to cancel
    // the fix if the field is loaded again.
    pendingByField_[loadingField_].push_back(pending_.size());
    // at_ is stored along with the fix so that relative paths and messages still mean the same
    // place when it runs later.
    pending_.push_back({at_, std::move(fix), false});
}

void* SceneBuilder::FindAsset(std::string_view kind, std::string_view name) {
    std::string error;
    void* asset = AssetProviders::Find(kind, name, error);
    // Kept for LoadField's message; whether a missing asset is an error is left to the field's
    // loader.
    if (!asset) assetError_ = error;
    return asset;
}

void SceneBuilder::ResolvePending() {
    // A fix may defer again; new entries land at the end and are run by this same loop.
    for (std::size_t i = 0; i < pending_.size(); ++i) {
        if (pending_[i].cancelled) continue;
        // The fix is moved out before it runs because a nested Defer can grow pending_ and
        // relocate its entries, including the function being executed.
        std::function<void()> fix = std::move(pending_[i].fix);
        at_ = pending_[i].at;
        // No field is being loaded now, so anything deferred from here is filed under the empty
        // key.
        loadingField_ = {};
        try {
            fix();
        } catch (const LoadError& e) {
            // A failed reference is reported and the loop goes on, so one build lists all of them.
            Error(pending_[i].at, e.what());
        } catch (const std::exception& e) {
            Error(pending_[i].at, std::string("reference not resolved: ") + e.what());
        }
    }
    at_ = {};
}

}  // namespace engine
