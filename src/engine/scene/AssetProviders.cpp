/*
 * Routes asset requests to registered callbacks kept in one process-wide registry. Find asks the
 * single provider of a kind and passes its pointer on, while LoadFile offers a path to the file
 * handlers in registration order until one takes it. There is no locking here.
 */
#include "engine/scene/AssetProviders.h"

#include <map>
#include <utility>
#include <vector>

namespace engine {

namespace {
struct Registry {
    // std::less<> lets a string_view be looked up without building a string.
    std::map<std::string, AssetProviders::Provider, std::less<>> providers;
    std::vector<std::pair<std::string, AssetProviders::FileHandler>> fileHandlers;
};
Registry& Get() {
    // Built on first use, so registration also works during static initialisation.
    static Registry r;
    return r;
}
}  // namespace

void AssetProviders::Register(std::string kind, Provider provider) {
    if (!provider) {
        Unregister(kind);
        return;
    }
    Get().providers[std::move(kind)] = std::move(provider);
}

void AssetProviders::Unregister(std::string_view kind) {
    auto& p = Get().providers;
    if (auto it = p.find(kind); it != p.end()) p.erase(it);
}

void AssetProviders::RegisterFileHandler(std::string name, FileHandler handler) {
    auto& handlers = Get().fileHandlers;
    // Replacing a handler keeps its place in the order.
    for (auto& [n, h] : handlers)
        if (n == name) { h = std::move(handler); return; }
    handlers.emplace_back(std::move(name), std::move(handler));
}

void AssetProviders::UnregisterFileHandler(std::string_view name) {
    std::erase_if(Get().fileHandlers, [&](const auto& e) { return e.first == name; });
}

void* AssetProviders::Find(std::string_view kind, std::string_view name, std::string& error) {
    auto& p = Get().providers;
    auto it = p.find(kind);
    if (it == p.end()) {
        error = "no provider for assets of kind \"" + std::string(kind) + "\"";
        return nullptr;
    }
    error.clear();
    void* asset = it->second(name, error);
    // Fills in a message only when the provider gave none.
    if (!asset && error.empty())
        error = "no " + std::string(kind) + " named \"" + std::string(name) + "\"";
    return asset;
}

bool AssetProviders::LoadFile(const std::string& path, std::string& error) {
    // Copied: a handler may register further handlers while it loads.
    auto handlers = Get().fileHandlers;
    for (auto& [n, h] : handlers) {
        if (!h) continue;
        error.clear();
        if (h(path, error)) return true;
        // False with an error means the handler recognised the file but failed, which ends the
        // search; false without one passes the file on.
        if (!error.empty()) return false;
    }
    error = "no asset provider takes this file";
    return false;
}

}  // namespace engine
