/*
 * Keeps two process-wide tables, both built on first use: shaders by name, and integer ids for
 * property names. The shader table starts with the built-in descriptions; Register adds to it or
 * overwrites an entry in place, and Find and Names read it. The id table grows as PropertyToID
 * meets new names, and PropertyName maps an id back.
 */
#include "engine/render/Shader.h"

#include <map>
#include <mutex>

namespace engine {

namespace {

struct Registry {
    std::map<std::string, std::unique_ptr<Shader>, std::less<>> shaders;
    Registry() {
        for (auto& d : BuiltinShaderDescs()) {
            std::string n = d.name;
            shaders.emplace(n, std::make_unique<Shader>(std::move(d)));
        }
    }
};

Registry& TheRegistry() {
    static Registry r;
    return r;
}

struct PropertyIds {
    std::mutex mutex;
    std::map<std::string, int, std::less<>> ids;
    std::vector<const std::string*> names;
};

PropertyIds& Ids() {
    static PropertyIds p;
    return p;
}

}  // namespace

const Shader::Property* Shader::FindProperty(std::string_view name) const {
    for (auto& p : desc_.properties)
        if (p.name == name) return &p;
    return nullptr;
}

const Shader* Shader::Find(std::string_view name) {
    auto& r = TheRegistry();
    auto it = r.shaders.find(name);
    return it == r.shaders.end() ? nullptr : it->second.get();
}

// Replacing swaps the description inside the existing object, so Property pointers from an earlier
// FindProperty do not survive it.
const Shader* Shader::Register(Desc desc) {
    auto& r = TheRegistry();
    auto it = r.shaders.find(desc.name);
    if (it != r.shaders.end()) {
        unsigned rev = it->second->revision_ + 1;
        it->second->desc_ = std::move(desc);
        it->second->revision_ = rev;
        return it->second.get();
    }
    // Copied first, because desc is moved from in the same call that needs the key.
    std::string n = desc.name;
    return r.shaders.emplace(n, std::make_unique<Shader>(std::move(desc))).first->second.get();
}

std::vector<std::string> Shader::Names() {
    std::vector<std::string> v;
    for (auto& [n, s] : TheRegistry().shaders) v.push_back(n);
    return v;
}

int Shader::PropertyToID(std::string_view name) {
    auto& p = Ids();
    std::lock_guard<std::mutex> lock(p.mutex);
    auto it = p.ids.find(name);
    if (it != p.ids.end()) return it->second;
    int id = int(p.names.size());
    auto [pos, ok] = p.ids.emplace(std::string(name), id);
    // Map nodes stay put as ids grows, so the key's address can be kept. Its index in names is the
    // id; the first name gets 0.
    p.names.push_back(&pos->first);
    return id;
}

const std::string& Shader::PropertyName(int id) {
    auto& p = Ids();
    std::lock_guard<std::mutex> lock(p.mutex);
    static const std::string empty;
    if (id < 0 || id >= int(p.names.size())) return empty;
    return *p.names[std::size_t(id)];
}

}  // namespace engine
