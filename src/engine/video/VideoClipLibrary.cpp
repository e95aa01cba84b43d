/*
 * Turns clip names in saved data into VideoClip objects and back, the objects being made on first
 * request and kept by one process-wide library. Loading asks the load context for an asset first
 * and turns to the library's folder only when there is none, so the folder and the clipsEnabled
 * switch must be set before such data is loaded. Clip files are looked for here but not opened.
 */
#include "engine/video/VideoClipLibrary.h"

#include <filesystem>

#include "engine/platform/Log.h"
#include "engine/platform/Paths.h"
#include "engine/video/VideoDecoder.h"

namespace engine {

VideoClipLibrary& VideoClipLibrary::Get() {
    static VideoClipLibrary library;
    return library;
}

VideoClip* VideoClipLibrary::Find(std::string_view name, std::string& error) {
    // Names come from data files: a long one is shortened in the message.
    if (!platform::IsPlainName(name)) {
        error = "\"" + log::Clip(name) + "\" is not a video clip name";
        return nullptr;
    }
    const std::string path = (std::filesystem::path(dir_) / (std::string(name) + VideoDecoder::FileExtension())).string();
    auto it = clips_.find(name);
    // A kept clip counts only while its path matches the current folder: after SetDirectory the
    // same name is looked for again.
    if (it != clips_.end() && it->second->path == path) return it->second.get();
    // With an error code the check does not throw: a path that cannot be examined is reported as
    // missing.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = "no video clip \"" + log::Clip(name) + "\" (" + log::Clip(path, 160) + ")";
        return nullptr;
    }
    auto clip = std::make_unique<VideoClip>(VideoClip{std::string(name), path});
    VideoClip* raw = clip.get();
    clips_[std::string(name)] = std::move(clip);
    return raw;
}

Json FieldCodec<VideoClip*>::Save(const VideoClip* c) { return c ? Json(c->name) : Json(nullptr); }

void FieldCodec<VideoClip*>::Load(const Json& j, VideoClip*& v, LoadContext& ctx) {
    v = nullptr;
    if (j.is_null()) return;
    if (!j.is_string()) throw LoadError("expected a video clip name or null");
    const std::string name = j.get<std::string>();
    if (void* asset = ctx.FindAsset("video", name)) {
        v = static_cast<VideoClip*>(asset);
        return;
    }
    if (!VideoClipLibrary::Get().clipsEnabled()) return;
    std::string error;
    v = VideoClipLibrary::Get().Find(name, error);
    if (!v) throw LoadError(error);
}

}  // namespace engine
