/*
 * Finds sound clips by name and decodes a file when it is first requested. Load checks the names
 * already resolved, then the remembered failures, and then turns the name into a path through the
 * manifest or the file name; Find wraps it and logs a new failure. byFile_ owns the clips and
 * byName_ only points into it, so several names can share one clip. The mutex is recursive because
 * Find and SetDirectory call other locking methods while holding it.
 */
#include "engine/audio/AudioClipLibrary.h"
#include "engine/platform/StartupTimings.h"

#include <filesystem>
#include <fstream>

#include "engine/platform/Log.h"
#include "engine/platform/Paths.h"

namespace engine {

namespace {

// Walks the whole document, going on into objects that were themselves entries. When a name occurs
// twice the first file stays, and the name is listed once.
void CollectEntries(const Json& j, std::map<std::string, std::string, std::less<>>& out,
                    std::vector<std::string>& order) {
    if (j.is_object()) {
        auto n = j.find("name");
        auto f = j.find("file");
        if (n != j.end() && f != j.end() && n->is_string() && f->is_string()) {
            std::string name = n->get<std::string>();
            if (out.emplace(name, f->get<std::string>()).second) order.push_back(name);
        }
        for (auto& [key, value] : j.items()) CollectEntries(value, out, order);
    } else if (j.is_array()) {
        for (auto& e : j) CollectEntries(e, out, order);
    }
}

bool EndsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

}  // namespace

AudioClipLibrary& AudioClipLibrary::Get() {
    static AudioClipLibrary library;
    return library;
}

bool AudioClipLibrary::SetDirectory(const std::string& dir, std::string* error) {
    std::lock_guard lock(mutex_);
    // Has to come before dir_ is assigned, because Clear empties the folder too. Clips added in
    // code are also dropped.
    Clear();
    dir_ = dir;
    const std::string manifestPath = platform::JoinPath(dir, "manifest.json");
    std::ifstream in(manifestPath);
    if (!in) return true;  // no manifest: clips by file name only
    try {
        Json manifest = Json::parse(in);
        CollectEntries(manifest, manifest_, manifestOrder_);
    } catch (const Json::exception& e) {
        std::string why = "sound manifest \"" + manifestPath + "\" not read: " + e.what();
        log::Error(why);
        if (error) *error = why;
        return false;
    }
    return true;
}

std::string AudioClipLibrary::FileFor(std::string_view name) const {
    if (auto it = manifest_.find(name); it != manifest_.end()) return platform::JoinPath(dir_, it->second);
    std::string file(name);
    if (EndsWith(file, ".wav") || EndsWith(file, ".ogg")) return platform::JoinPath(dir_, file);
    // A bare name is the clip's file without its extension: WAV, or Ogg Vorbis where the sounds
    // were written compressed (the web build).
    const std::string wav = platform::JoinPath(dir_, file + ".wav");
    const std::string ogg = platform::JoinPath(dir_, file + ".ogg");
    std::error_code ec;
    // Ogg is chosen only when the WAV is absent. With neither present the WAV path is returned, so
    // the load error names that one.
    if (!std::filesystem::exists(wav, ec) && std::filesystem::exists(ogg, ec)) return ogg;
    return wav;
}

AudioClip* AudioClipLibrary::Load(std::string_view name, std::string& error) {
    std::lock_guard lock(mutex_);
    if (auto it = byName_.find(name); it != byName_.end()) return it->second;
    if (auto it = failures_.find(name); it != failures_.end()) {
        error = it->second;
        return nullptr;
    }
    std::string why;
    std::unique_ptr<AudioClip> clip;
    std::string path;
    if (name.empty()) {
        why = "an empty clip name";
    } else if (dir_.empty()) {
        why = "no sound folder is set";
    } else {
        path = FileFor(name);
        // Another name may already have loaded this file: after "Fail" gave effect_Fail.wav, a
        // request for "effect_Fail" reaches the same path and only adds a name for the existing
        // clip.
        if (auto it = byFile_.find(path); it != byFile_.end()) {
            byName_.emplace(std::string(name), it->second.get());
            return it->second.get();
        }
        timings::Scope timing(timings::kSounds);
        clip = AudioClip::LoadWavFile(path, why);
        if (clip) timings::CountBytes("sound clips (decoded size)", (long long)(clip->frames() * std::size_t(clip->channels()) * sizeof(std::int16_t)));
        // The samples go only after the decoded size has been counted, and before any caller sees
        // the clip.
        if (clip && !keepSamples_) clip->DropSamples();
    }
    if (!clip) {
        error = "audio clip \"" + std::string(name) + "\" not loaded: " + why;
        failures_.emplace(std::string(name), error);
        return nullptr;
    }
    AudioClip* raw = clip.get();
    byFile_.emplace(path, std::move(clip));
    byName_.emplace(std::string(name), raw);
    return raw;
}

AudioClip* AudioClipLibrary::Find(std::string_view name) {
    std::lock_guard lock(mutex_);
    // Load records a new failure, so this has to be read first or the reason would never be
    // logged.
    const bool knownFailure = failures_.find(name) != failures_.end();
    std::string error;
    AudioClip* clip = Load(name, error);
    if (!clip && !knownFailure) log::Error(error);
    return clip;
}

AudioClip* AudioClipLibrary::Add(std::unique_ptr<AudioClip> clip) {
    std::lock_guard lock(mutex_);
    if (!clip) return nullptr;
    if (!keepSamples_) clip->DropSamples();
    AudioClip* raw = clip.get();
    failures_.erase(raw->name());
    byName_[raw->name()] = raw;
    // The prefix keeps clips made in code apart from those keyed by path. A file clip of the same
    // name stays owned under its path, so pointers to it remain valid, while an earlier clip made
    // in code is destroyed here.
    byFile_["code:" + raw->name()] = std::move(clip);
    return raw;
}

void AudioClipLibrary::SetKeepSamples(bool keep) {
    std::lock_guard lock(mutex_);
    keepSamples_ = keep;
    // Dropping is final: turning the setting on again affects clips loaded or added afterwards,
    // not those already emptied.
    if (!keep)
        for (auto& [path, clip] : byFile_) clip->DropSamples();
}

void AudioClipLibrary::Clear() {
    std::lock_guard lock(mutex_);
    dir_.clear();
    manifest_.clear();
    manifestOrder_.clear();
    byName_.clear();
    byFile_.clear();
    failures_.clear();
}

}  // namespace engine
