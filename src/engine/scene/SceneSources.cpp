/*
 * Reads and parses up front the JSON that a scene or prefab load will need, and keeps it for
 * lookup by path. AddScene takes the base scene first, if there is one, then the file's own
 * objects and additions; AddPrefab starts from one file. WalkNode and LoadPrefab call each other
 * down the tree, sharing one Walk that holds the chain of open prefabs and the error list. A
 * failure is appended and the walk goes on with the next node, so one call can report several.
 */
#include "engine/scene/SceneSources.h"

#include <algorithm>
#include <filesystem>

#include "engine/scene/JsonFile.h"

namespace fs = std::filesystem;

namespace engine {

namespace {
// Two spellings of one file must give one key, since the prefab cache and the cycle check compare
// these strings. Where the path cannot be canonicalised, dots are folded by text alone, without
// following links.
std::string CanonicalKey(const std::string& path) {
    std::error_code ec;
    fs::path p = fs::weakly_canonical(fs::absolute(path, ec), ec);
    if (ec) p = fs::absolute(path, ec).lexically_normal();
    return p.generic_string();
}

// Prefab references stay inside the assets folder: the folder above the top file's own folder
// (assets/scenes/Game.json -> assets/), so a data file can never make the game read elsewhere.
std::string AssetsRoot(const std::string& topFile) {
    std::error_code ec;
    fs::path p = fs::absolute(topFile, ec).lexically_normal().parent_path().parent_path();
    fs::path canonical = fs::weakly_canonical(p, ec);
    return (ec ? p : canonical).generic_string();
}

// Compares whole path components, not a string prefix: seen from /g/assets, the file
// /g/assets2/a.json is ../assets2/a.json and is refused. An empty result means no relative path
// exists, which counts as outside too.
bool Inside(const std::string& root, const std::string& canonicalFile) {
    const fs::path rel = fs::path(canonicalFile).lexically_relative(root);
    return !rel.empty() && *rel.begin() != "..";
}

// Without a name, the prefab's file stem stands in: "prefabs/Door.json" under /Stage01 gives
// /Stage01/Door.
std::string ChildPath(const std::string& parentPath, const Json& node) {
    if (auto it = node.find("name"); it != node.end() && it->is_string())
        return parentPath + "/" + it->get<std::string>();
    if (auto it = node.find("prefab"); it != node.end() && it->is_string())
        return parentPath + "/" + fs::path(it->get<std::string>()).stem().string();
    return parentPath + "/?";
}
}  // namespace

// State of one AddScene or AddPrefab call. `keys` and `paths` are pushed and popped together;
// `errorsBefore` lets the call judge only its own errors, as the caller's list may already hold
// some.
struct SceneSources::Walk {
    std::vector<std::string>& errors;
    std::vector<std::string> keys;   // prefab files being walked, outermost first
    std::vector<std::string> paths;  // the same, as written
    std::size_t errorsBefore;
    std::string root;  // the assets folder every reference must stay in
};

// Works on the text alone: "../prefabs/Door.json" named in scenes/Game.json gives
// prefabs/Door.json. An absolute `ref` ignores the including file. Find and FindBase compare
// strings exactly, so ask them with what this returns.
std::string SceneSources::Resolve(const std::string& includingFile, const std::string& ref) {
    fs::path r(ref);
    if (r.is_absolute()) return r.lexically_normal().generic_string();
    fs::path base = fs::path(includingFile).parent_path();
    return (base / r).lexically_normal().generic_string();
}

const Json* SceneSources::Find(const std::string& path) const {
    auto it = byPath_.find(path);
    return it == byPath_.end() ? nullptr : it->second.get();
}

const Json* SceneSources::FindBase(const std::string& path) const {
    auto it = bases_.find(path);
    return it == bases_.end() ? nullptr : it->second.get();
}

bool SceneSources::RemovalMatches(const std::string& entry, const std::string& path) {
    if (entry == path) return true;
    const std::size_t slash = path.rfind('/');
    return slash != std::string::npos && entry.size() == slash + 2 && entry.ends_with("/*") &&
           path.compare(0, slash, entry, 0, slash) == 0;
}

bool SceneSources::Removes(const Json& removeList, const std::string& path) {
    if (!removeList.is_array()) return false;
    for (const Json& entry : removeList)
        if (entry.is_string() && RemovalMatches(entry.get_ref<const std::string&>(), path)) return true;
    return false;
}

bool SceneSources::AddScene(const Json& scene, const std::string& file, std::vector<std::string>& errors) {
    Walk w{errors, {}, {}, errors.size(), AssetsRoot(file)};
    if (!scene.is_object()) return true;  // reported when the objects are built
    if (auto it = scene.find("base"); it != scene.end() && it->is_string()) {
        auto removed = scene.find("remove");
        LoadBase(file, it->get<std::string>(), removed == scene.end() ? nullptr : &*removed, w);
    }
    if (auto it = scene.find("objects"); it != scene.end() && it->is_array())
        for (const Json& node : *it) WalkNode(node, file, "", w, 0);
    // Additions start at depth 1 because they hang under the object named by the key, which also
    // becomes their parent path.
    if (auto it = scene.find("add"); it != scene.end() && it->is_object())
        for (auto& [under, nodes] : it->items())
            if (nodes.is_array())
                for (const Json& node : nodes) WalkNode(node, file, under, w, 1);
    return errors.size() == w.errorsBefore;
}

void SceneSources::LoadBase(const std::string& file, const std::string& ref, const Json* removed, Walk& w) {
    const std::string path = Resolve(file, ref);
    const std::string where = file + ": base \"" + ref + "\": ";
    if (!Inside(w.root, CanonicalKey(path))) {
        w.errors.push_back(where + "resolves outside the assets folder " + w.root);
        return;
    }
    Json content;
    std::string error;
    if (!JsonFile::Read(path, content, error)) {
        w.errors.push_back(where + error);
        return;
    }
    if (!content.is_object()) {
        w.errors.push_back(path + ": expected a scene: an object {\"objects\": [...]}, found " +
                           std::string(JsonFile::KindOf(content)));
        return;
    }
    if (content.contains("base")) {
        // One level only: a scene says in its own file, or in its base's, what it holds.
        w.errors.push_back(where + path + " is made from a base scene itself");
        return;
    }
    auto shared = std::make_shared<const Json>(std::move(content));
    bases_[path] = shared;
    if (auto it = shared->find("objects"); it != shared->end() && it->is_array())
        for (const Json& node : *it) WalkNode(node, path, "", w, 0, removed);
}

bool SceneSources::AddPrefab(const std::string& file, std::vector<std::string>& errors) {
    Walk w{errors, {}, {}, errors.size(), AssetsRoot(file)};
    LoadPrefab("", file, "", w);
    return errors.size() == w.errorsBefore;
}

void SceneSources::WalkNode(const Json& node, const std::string& file, const std::string& parentPath,
                            Walk& w, int depth, const Json* removed) {
    if (!node.is_object()) return;  // reported when the objects are built
    std::string path = ChildPath(parentPath, node);
    // A base scene's object the scene leaves out needs none of its prefabs. An instance without
    // a name of its own may be named by its prefab: it is read anyway, the build decides.
    if (removed && (node.contains("name") || !node.contains("prefab")) && Removes(*removed, path)) return;
    if (depth >= kMaxObjectDepth) {
        w.errors.push_back(file + ": " + path + ": objects nested deeper than " +
                           std::to_string(kMaxObjectDepth) + " levels");
        return;
    }
    if (auto it = node.find("prefab"); it != node.end() && it->is_string())
        LoadPrefab(file, it->get<std::string>(), path, w);
    // Children written on an instance belong to this file, so their relative prefab paths resolve
    // against `file`, not against the prefab.
    if (auto it = node.find("children"); it != node.end() && it->is_array())
        for (const Json& child : *it) WalkNode(child, file, path, w, depth + 1, removed);
}

// An empty `includingFile` marks the top file of AddPrefab, which itself defines the assets folder
// and so skips the folder check. The instance's path is cut to its parent before the prefab's root
// is walked, since WalkNode appends the root's own name: /Stage01/Door is passed on as /Stage01.
void SceneSources::LoadPrefab(const std::string& includingFile, const std::string& ref,
                              const std::string& objectPath, Walk& w) {
    std::string path = includingFile.empty() ? fs::path(ref).lexically_normal().generic_string()
                                             : Resolve(includingFile, ref);
    std::string key = CanonicalKey(path);
    std::string where = includingFile.empty() ? std::string() : includingFile + ": " + objectPath + ": ";
    where += "prefab \"" + ref + "\": ";

    if (!includingFile.empty() && !Inside(w.root, key)) {
        w.errors.push_back(where + "resolves outside the assets folder " + w.root);
        return;
    }
    // Must come before the cache lookup: a file enters byKey_ before its tree is walked, so a
    // cycle would otherwise look like a finished read. If A names B and B names A, the message
    // shows A -> B -> A.
    if (std::find(w.keys.begin(), w.keys.end(), key) != w.keys.end()) {
        std::string chain;
        auto start = std::find(w.keys.begin(), w.keys.end(), key) - w.keys.begin();
        for (std::size_t i = std::size_t(start); i < w.paths.size(); ++i) chain += w.paths[i] + " -> ";
        w.errors.push_back(where + "prefab cycle: " + chain + path);
        return;
    }
    if (int(w.keys.size()) >= kMaxPrefabDepth) {
        w.errors.push_back(where + "prefabs nested deeper than " + std::to_string(kMaxPrefabDepth) + " levels");
        return;
    }
    // Another spelling of a cached file gets its own byPath_ entry, so Find works with either
    // while the content is parsed once.
    if (auto it = byKey_.find(key); it != byKey_.end()) {
        byPath_.emplace(path, it->second);
        return;  // read and walked already
    }
    if (failed_.count(key)) return;  // reported at its first use

    Json content;
    std::string error;
    if (!JsonFile::Read(path, content, error)) {
        failed_[key] = true;
        w.errors.push_back(where + error);
        return;
    }
    if (!content.is_object()) {
        failed_[key] = true;
        w.errors.push_back(path + ": expected one object (the prefab's root), found " +
                           std::string(JsonFile::KindOf(content)));
        return;
    }
    auto shared = std::make_shared<const Json>(std::move(content));
    byKey_.emplace(key, shared);
    byPath_.emplace(path, shared);
    w.keys.push_back(key);
    w.paths.push_back(path);
    // Paths inside a prefab continue from the instance's path, as the built objects will.
    WalkNode(*shared, path, objectPath.empty() ? "" : objectPath.substr(0, objectPath.rfind('/')), w,
             0);
    // A prefab counts as open only while its own tree is walked, so siblings may use the same file
    // without being taken for a cycle.
    w.keys.pop_back();
    w.paths.pop_back();
}

}  // namespace engine
