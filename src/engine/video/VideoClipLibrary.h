#pragma once
// The video clips of a folder, by name (<dir>/<name> with the decoder's file extension: .mp4, or
// .webm in the browser). Clips live as long as the library, so a pointer handed out stays valid.
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/video/VideoClip.h"

namespace engine {

class VideoClipLibrary {
public:
    static VideoClipLibrary& Get();

    void SetDirectory(std::string dir) { dir_ = std::move(dir); }
    const std::string& directory() const { return dir_; }
    // With clips off, lists that name clips load without them (players show their still
    // picture) and nothing is looked for on disk, so nothing is reported missing.
    void SetClipsEnabled(bool on) { clipsEnabled_ = on; }
    bool clipsEnabled() const { return clipsEnabled_; }
    // The clip of that name; nullptr with `error` naming the file when it does not exist.
    VideoClip* Find(std::string_view name, std::string& error);

private:
    std::string dir_ = "generated/videos";
    bool clipsEnabled_ = true;
    std::map<std::string, std::unique_ptr<VideoClip>, std::less<>> clips_;
};

}  // namespace engine
