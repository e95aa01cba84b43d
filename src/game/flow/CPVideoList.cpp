/*
 * Reads promotion lists from JSON resource files, keeps loaded ones in a cache for the whole
 * process and lets scene files refer to a list by resource name. A load looks in the cache first,
 * then reads the file, has FromJson check and convert it, and stores the result only if all of
 * that succeeded. The cache owns the lists; callers get plain pointers into it.
 */
#include "flow/CPVideoList.h"

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

#include "engine/platform/Paths.h"
#include "engine/scene/JsonFile.h"
#include "engine/video/VideoClipLibrary.h"

namespace Orvane {

namespace {

std::string& ResourceDir() {
    static std::string dir = "assets/resources";
    return dir;
}

// Loaded lists are shared by every world and never change; the lock covers loading them.
std::map<std::string, std::unique_ptr<CPVideoList>>& Loaded() {
    static std::map<std::string, std::unique_ptr<CPVideoList>> loaded;
    return loaded;
}
// Not recursive, so code that runs while it is held, such as FromJson inside LoadResource, must
// not call a function that locks it again.
std::mutex g_loadedMutex;

// Fails only for a value that is present, not null and not text. A missing or null key leaves
// `out` as the caller passed it.
bool TextField(const engine::Json& e, const char* key, std::string& out, std::string& error, const std::string& where) {
    auto it = e.find(key);
    if (it == e.end() || it->is_null()) return true;  // absent: an empty link
    if (!it->is_string()) {
        error = where + ": \"" + key + "\" must be text";
        return false;
    }
    out = it->get<std::string>();
    return true;
}

}  // namespace

std::string CPVideoList::getUrl(int index, bool isAndroid) const {
    if (index < 0 || index >= int(list.size())) return {};
    const VideoAndUrl& v = list[std::size_t(index)];
    return isAndroid ? v.androidUrl : v.iosUrl;
}

// The cache is keyed by bare name, not by path, so a new directory must empty it or lists from the
// old one would still be found. Clearing destroys those lists, so pointers obtained from
// LoadResource must not be used past this call.
void CPVideoList::SetResourceDirectory(std::string dir) {
    std::lock_guard lock(g_loadedMutex);
    ResourceDir() = std::move(dir);
    Loaded().clear();
}
const std::string& CPVideoList::ResourceDirectory() { return ResourceDir(); }

bool CPVideoList::FromJson(const engine::Json& j, const std::string& file, CPVideoList& out, std::string& error) {
    if (!j.is_object()) {
        error = file + ": expected an object";
        return false;
    }
    auto type = j.find("type");
    if (type == j.end() || !type->is_string() || type->get<std::string>() != kTypeName) {
        error = file + ": not an " + std::string(kTypeName) + " (its \"type\" must be \"" + kTypeName + "\")";
        return false;
    }
    auto list = j.find("list");
    if (list == j.end() || !list->is_array()) {
        error = file + ": \"list\" must be a list of promotions";
        return false;
    }
    // A failure further down leaves the entries read so far in `out`: an error in list[2] leaves
    // two. LoadResource drops such a list.
    out.list.clear();
    for (std::size_t i = 0; i < list->size(); ++i) {
        const engine::Json& e = (*list)[i];
        const std::string where = file + ": list[" + std::to_string(i) + "]";
        if (!e.is_object()) {
            error = where + ": expected an object";
            return false;
        }
        VideoAndUrl v;
        if (!TextField(e, "name", v.name, error, where) || !TextField(e, "iosUrl", v.iosUrl, error, where) ||
            !TextField(e, "androidUrl", v.androidUrl, error, where))
            return false;
        std::string clip;
        if (!TextField(e, "videoClip", clip, error, where)) return false;
        // With clips disabled the name is still checked to be text but not looked up, so an
        // unknown clip is no error then.
        if (!clip.empty() && engine::VideoClipLibrary::Get().clipsEnabled()) {
            std::string clipError;
            v.videoClip = engine::VideoClipLibrary::Get().Find(clip, clipError);
            if (!v.videoClip) {
                error = where + ": " + clipError;
                return false;
            }
        }
        out.list.push_back(std::move(v));
    }
    return true;
}

// The lock is held across the file read, so two callers asking for one name cannot both load it.
// Failures are not cached: the next call tries the file again.
CPVideoList* CPVideoList::LoadResource(const std::string& name, std::string& error) {
    std::lock_guard lock(Orvane::g_loadedMutex);
    auto it = Loaded().find(name);
    if (it != Loaded().end()) return it->second.get();
    if (!engine::platform::IsPlainName(name)) {
        error = "\"" + name + "\" is not a resource name";
        return nullptr;
    }
    const std::string file = (std::filesystem::path(ResourceDir()) / (name + ".json")).string();
    engine::Json j;
    if (!engine::JsonFile::Read(file, j, error)) return nullptr;
    auto list = std::make_unique<CPVideoList>();
    if (!FromJson(j, file, *list, error)) return nullptr;
    // The map holds the list through a unique_ptr, so this address stays the same when more
    // entries are added.
    CPVideoList* raw = list.get();
    Loaded()[name] = std::move(list);
    return raw;
}

}  // namespace Orvane

engine::Json engine::FieldCodec<Orvane::CPVideoList*>::Save(const Orvane::CPVideoList* v) {
    if (!v) return nullptr;
    std::lock_guard lock(Orvane::g_loadedMutex);
    // Finds the name by comparing addresses, so only a list that came from the cache is saved
    // under a name Load can resolve.
    for (const auto& [name, list] : Orvane::Loaded())
        if (list.get() == v) return name;
    return "(list)";
}

void engine::FieldCodec<Orvane::CPVideoList*>::Load(const Json& j, Orvane::CPVideoList*& v, LoadContext&) {
    // Cleared first, so a throw below leaves null and not the previous list.
    v = nullptr;
    if (j.is_null()) return;
    if (!j.is_string()) throw LoadError("expected the name of a promotion list resource or null");
    std::string error;
    v = Orvane::CPVideoList::LoadResource(j.get<std::string>(), error);
    if (!v) throw LoadError(error);
}
