#pragma once
// Every clip of the game by name, loaded from one folder on first request and kept for the
// life of the process.
//
// The folder holds WAV files and, optionally, a manifest.json: every object in it that has a
// "name" and a "file" text names one clip ({"name": "Fail", "file": "effect_Fail.wav"}). A clip
// is found by its manifest name or by its file name with or without ".wav"; every name of one
// file gives the same clip, whose own name is the file name without ".wav".
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine {

// Shared by every world of the process: clips load on first use from any thread (behind one
// lock) and never change once loaded.
class AudioClipLibrary {
public:
    static AudioClipLibrary& Get();

    // Sets the folder and reads its manifest. Clips loaded from an earlier folder are dropped,
    // so call it before anything holds a clip. False (with `error`) on a bad manifest; the
    // folder is used anyway, by file names.
    bool SetDirectory(const std::string& dir, std::string* error = nullptr);
    const std::string& directory() const { return dir_; }

    // The clip, loaded now if needed. nullptr when unknown or unreadable; Find logs the reason
    // once per name, Load hands it back.
    AudioClip* Find(std::string_view name);
    AudioClip* Load(std::string_view name, std::string& error);

    // A clip made in code; it replaces a clip of the same name.
    AudioClip* Add(std::unique_ptr<AudioClip> clip);
    // Off in a process that plays no sound (the solver): clips keep their length but no samples,
    // those loaded already included.
    void SetKeepSamples(bool keep);
    // Names the manifest gives, in manifest order.
    const std::vector<std::string>& manifestNames() const { return manifestOrder_; }
    void Clear();

private:
    std::string FileFor(std::string_view name) const;

    std::string dir_;
    std::map<std::string, std::string, std::less<>> manifest_;  // name -> file
    std::vector<std::string> manifestOrder_;
    std::map<std::string, std::unique_ptr<AudioClip>, std::less<>> byFile_;  // path (or "code:" name)
    std::map<std::string, AudioClip*, std::less<>> byName_;
    std::map<std::string, std::string, std::less<>> failures_;  // name -> reason
    bool keepSamples_ = true;
    std::recursive_mutex mutex_;
};

}  // namespace engine
