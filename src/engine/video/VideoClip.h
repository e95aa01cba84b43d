#pragma once
// A video file the player can open (a name and where its file is). Scene files name clips; they
// are found in the clip library's folder as <name>.mp4.
#include <string>

#include "engine/core/TypeRegistry.h"

namespace engine {

struct VideoClip {
    std::string name;
    std::string path;
};

template <> struct FieldCodec<VideoClip*> {
    static Json Save(const VideoClip* c);
    static void Load(const Json& j, VideoClip*& v, LoadContext& ctx);
};

}  // namespace engine
