/*
 * Keeps one shared set of clips by name, filled with the built-in ones on first access; lookups
 * hand out pointers to clips the library owns.
 */
#include "engine/anim/AnimationLibrary.h"

#include "engine/anim/BuiltinClips.h"

namespace engine {

AnimationLibrary& AnimationLibrary::Get() {
    static AnimationLibrary library;
    return library;
}

AnimationLibrary::AnimationLibrary() {
    // Runs inside the static initialisation in Get(), so MakeBuiltinClips must not call Get()
    // itself.
    for (AnimationClip& clip : MakeBuiltinClips()) Add(std::move(clip));
}

AnimationClip& AnimationLibrary::Add(AnimationClip clip) {
    auto it = clips_.find(clip.name());
    if (it != clips_.end()) {
        *it->second = std::move(clip);
        return *it->second;
    }
    // Copied first, because the move below may empty the clip's own name.
    std::string name = clip.name();
    auto& slot = clips_[name];
    slot = std::make_unique<AnimationClip>(std::move(clip));
    return *slot;
}

const AnimationClip* AnimationLibrary::Find(std::string_view name) const {
    auto it = clips_.find(name);
    return it == clips_.end() ? nullptr : it->second.get();
}

std::vector<std::string> AnimationLibrary::Names() const {
    std::vector<std::string> names;
    for (auto& [n, c] : clips_) names.push_back(n);
    return names;
}

}  // namespace engine
