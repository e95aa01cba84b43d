#include "engine/core/WorldLocal.h"
#include "sdk/RemoteSettings.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/net/NetSystem.h"
#include "engine/platform/ExternalFile.h"
#include "engine/platform/Log.h"
#include "engine/scene/JsonFile.h"

namespace sdk {

namespace {

// A settings answer is a handful of flags; anything much larger is not one. The same cap holds
// for an answer over HTTP and for a source file.
constexpr std::size_t kMaxAnswerBytes = 64 * 1024;
// The cache holds one accepted answer, written compactly; numbers written out in full may make
// it somewhat longer than the answer was.
constexpr std::size_t kMaxCacheBytes = 1024 * 1024;

struct State {
    RemoteSettings::Config config;
    engine::Json values = engine::Json::object();
    std::vector<std::pair<int, RemoteSettings::Completed>> handlers;
    int nextHandler = 1;
    bool fetching = false;
};

// Each world's own, starting from the thread's configuration (set before its first world).
engine::WorldSetting<State> g_state;
State& S() { return g_state.get(); }

// Parses an answer; false with a one-line reason when it is not a JSON object.
bool ParseAnswer(const std::string& text, const std::string& name, engine::Json& out, std::string& why) {
    // Checked before parsing: deep nesting would exhaust the stack of every later walk.
    if (!engine::platform::CheckJsonNesting(text, name, why)) return false;
    if (!engine::JsonFile::Parse(text, name, out, why)) return false;
    if (!out.is_object()) {
        why = name + ": expected an object of settings, got " + engine::JsonFile::KindOf(out);
        return false;
    }
    return true;
}

void WriteCache(const engine::Json& values) {
    const std::string& path = S().config.cacheFile;
    if (path.empty()) return;
    // Written beside and renamed over, so a crash never leaves half a cache.
    const std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) {
            engine::log::Warning("remote settings: cannot write the cache " + path);
            return;
        }
        out << values.dump() << '\n';
        if (!out) {
            engine::log::Warning("remote settings: cannot write the cache " + path);
            return;
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) engine::log::Warning("remote settings: cannot write the cache " + path + ": " + ec.message());
}

void Complete(bool updated, bool changed, int code) {
    // Cleared before the handlers run, so a handler sees the attempt as finished and can start
    // another Fetch.
    S().fetching = false;
    // A copy: a handler may subscribe or unsubscribe.
    auto handlers = S().handlers;
    for (auto& [id, h] : handlers)
        if (h) h(updated, changed, code);
}

void Accept(const std::string& text, const std::string& name, int code) {
    engine::Json answer;
    std::string why;
    if (!ParseAnswer(text, name, answer, why)) {
        engine::log::Warning("remote settings " + why + "; the cached settings stay");
        Complete(false, false, code);
        return;
    }
    // Compared before the values are replaced. An answer equal to the cached settings reports
    // updated but not changed, and the file is rewritten only if it is missing.
    bool changed = answer != S().values;
    S().values = answer;
    if (changed || !std::filesystem::exists(S().config.cacheFile)) WriteCache(answer);
    Complete(true, changed, code);
}

}  // namespace

void RemoteSettings::Configure(Config config) {
    State& s = S();
    s.config = std::move(config);
    s.values = engine::Json::object();
    if (s.config.cacheFile.empty()) return;
    std::string text, why;
    switch (engine::platform::ReadExternalFile(s.config.cacheFile, kMaxCacheBytes, text, why)) {
    case engine::platform::ReadStatus::Ok: break;
    case engine::platform::ReadStatus::Missing: return;  // nothing fetched yet
    default:
        engine::log::Warning("remote settings cache " + why + "; starting without cached settings");
        return;
    }
    engine::Json cached;
    if (ParseAnswer(text, s.config.cacheFile, cached, why)) s.values = std::move(cached);
    else engine::log::Warning("remote settings cache " + why + "; starting without cached settings");
}

bool RemoteSettings::GetBool(const std::string& key, bool defaultValue) {
    auto it = S().values.find(key);
    // There is no conversion: a stored 1 or "true" gives the default, even though HasKey reports
    // the key as present.
    return it != S().values.end() && it->is_boolean() ? it->get<bool>() : defaultValue;
}

bool RemoteSettings::HasKey(const std::string& key) { return S().values.contains(key); }

RemoteSettings::HandlerId RemoteSettings::OnCompleted(Completed handler) {
    int id = S().nextHandler++;
    S().handlers.emplace_back(id, std::move(handler));
    return id;
}

void RemoteSettings::RemoveHandler(HandlerId id) {
    auto& hs = S().handlers;
    // Returns straight after the erase, which invalidates the iterator. An unknown id changes
    // nothing.
    for (auto it = hs.begin(); it != hs.end(); ++it)
        if (it->first == id) { hs.erase(it); return; }
}

bool RemoteSettings::fetching() { return S().fetching; }

void RemoteSettings::Fetch() {
    State& s = S();
    engine::World* world = engine::World::CurrentOrNull();
    if (!world) return;
    s.fetching = true;
    const std::string source = s.config.source;
    engine::net::NetSystem& net = engine::net::NetSystem::Of(*world);
    if (source.find("://") == std::string::npos) {
        // A file (or nothing): read at the next frame, like an answer arriving.
        net.CallAfter(0.0, [source] {
            std::string text, error;
            if (source.empty()) {
                Complete(false, false, 0);
            } else if (engine::platform::ReadExternalFile(source, kMaxAnswerBytes, text, error) !=
                       engine::platform::ReadStatus::Ok) {
                engine::log::Warning("remote settings " + error + "; the cached settings stay");
                Complete(false, false, 0);
            } else {
                Accept(text, source, 200);
            }
        });
        return;
    }
    engine::net::HttpRequest request;
    request.url = source;
    request.timeoutSeconds = s.config.timeoutSeconds;
    request.maxBodyBytes = kMaxAnswerBytes;
    net.http().Send(request, [](const engine::net::HttpResponse& r) {
        if (!r.ok()) {
            engine::log::Warning("remote settings: fetch failed (" + r.error + "); the cached settings stay");
            Complete(false, false, int(r.code));
            return;
        }
        Accept(r.body, "answer", int(r.code));
    });
}

}  // namespace sdk
