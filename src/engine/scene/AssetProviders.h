#pragma once
// Where scene files find their assets (materials, sprites, clips, ...). The render and audio
// modules register one provider per kind; field codecs reach them through
// LoadContext::FindAsset(kind, name).
//
// A scene file may also name asset files of its own:
//     { "scene": "Demo", "assets": ["materials.json", "sounds/clips.json"], "objects": [...] }
// Each path is taken relative to the scene file and offered, on the main thread and before any
// object is built, to the registered file handlers in the order they were registered. A handler
// returns true when it loaded the file, false with an empty error when the file is not its
// kind, or false with an error when the file is its kind but broken. A file that no handler
// takes is an error of the scene.
#include <functional>
#include <string>
#include <string_view>

namespace engine {

class AssetProviders {
public:
    using Provider = std::function<void*(std::string_view name, std::string& error)>;
    using FileHandler = std::function<bool(const std::string& path, std::string& error)>;

    // Replaces the provider of that kind; an empty function removes it.
    static void Register(std::string kind, Provider provider);
    static void Unregister(std::string_view kind);
    static void RegisterFileHandler(std::string name, FileHandler handler);
    static void UnregisterFileHandler(std::string_view name);

    // nullptr with `error` set when there is no provider of that kind or it does not know the name.
    static void* Find(std::string_view kind, std::string_view name, std::string& error);
    static bool LoadFile(const std::string& path, std::string& error);
};

}  // namespace engine
