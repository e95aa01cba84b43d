/*
 * Builds clips track by track and poses an object tree from them at a given time. AddCurve checks
 * and resolves each property, then files the track's index under its path, so Sample finds each
 * target object once and writes each transform property at most once, with its axes combined.
 * Events are kept in time order beside the tracks; Sample does not fire them.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <set>
#include <stdexcept>

#include "engine/core/GameObject.h"
#include "engine/platform/Log.h"

namespace engine {

namespace {

// An empty path means the root itself. Null makes Sample skip every track of that path.
GameObject* ResolveTarget(GameObject& root, const std::string& path) {
    if (path.empty()) return &root;
    Transform* t = root.transform().Find(path);
    return t ? &t->gameObject() : nullptr;
}

// The set lives as long as the process, so a name is logged once however many clips and samples
// meet it.
void WarnUnknownPropertyOnce(const std::string& property) {
    static std::set<std::string, std::less<>> warned;
    if (warned.insert(property).second)
        log::Warning("animation property \"" + property + "\" has no registered setter; curves on it do nothing");
}

}  // namespace

// A negative length becomes 0, which keeps the clamps to [0, length_] below valid.
AnimationClip::AnimationClip(std::string name, float length, bool loop)
    : name_(std::move(name)), length_(std::max(0.f, length)), loop_(loop) {}

AnimationClip& AnimationClip::AddCurve(std::string path, std::string property, AnimationCurve curve) {
    if (!AnimationProperties::IsValidName(property))
        throw std::invalid_argument("clip \"" + name_ + "\": no property \"" + property +
                                    "\" (expected localPosition.x|y|z, localEulerAngles.x|y|z, "
                                    "localScale.x|y|z, active or Type.field)");
    AnimationTrack track;
    track.path = std::move(path);
    track.property = std::move(property);
    track.curve = std::move(curve);
    track.binding = AnimationProperties::Resolve(track.property);
    tracks_.push_back(std::move(track));
    // Targets hold indices, not pointers, because tracks_ may reallocate as it grows.
    const std::size_t index = tracks_.size() - 1;
    const std::string& p = tracks_.back().path;
    auto it = std::find_if(targets_.begin(), targets_.end(), [&](const Target& t) { return t.path == p; });
    if (it == targets_.end()) targets_.push_back(Target{p, {index}});
    else it->tracks.push_back(index);
    return *this;
}

AnimationClip& AnimationClip::AddCurve(std::string path, std::string property, std::vector<Keyframe> keys,
                                       Interpolation mode) {
    return AddCurve(std::move(path), std::move(property), AnimationCurve(std::move(keys), mode));
}

AnimationClip& AnimationClip::AddVectorCurve(const std::string& path, const std::string& property,
                                             const std::vector<std::pair<float, Vec3>>& keys, Interpolation mode) {
    static const char* axes[] = {".x", ".y", ".z"};
    for (int a = 0; a < 3; ++a) {
        std::vector<Keyframe> k;
        k.reserve(keys.size());
        for (const auto& [t, v] : keys) k.push_back(Keyframe{t, v[a]});
        AddCurve(path, property + axes[a], AnimationCurve(std::move(k), mode));
    }
    return *this;
}

AnimationClip& AnimationClip::AddEvent(float time, std::string function) {
    AnimationEvent e{std::clamp(time, 0.f, length_), std::move(function)};
    // upper_bound places an event after those of equal time, so ties keep the order they were
    // added in.
    auto at = std::upper_bound(events_.begin(), events_.end(), e.time,
                               [](float t, const AnimationEvent& x) { return t < x.time; });
    events_.insert(at, std::move(e));
    return *this;
}

void AnimationClip::Sample(GameObject& root, float time) const {
    // No wrapping, even for a looping clip: time 2.5 on a 2 second clip samples its end.
    time = std::clamp(time, 0.f, length_);
    for (const Target& target : targets_) {
        GameObject* o = ResolveTarget(root, target.path);
        if (!o) continue;
        Transform& tf = o->transform();
        Vec3 values[3];
        int mask[3] = {0, 0, 0};  // animated axes per transform property
        const AnimationTrack* active = nullptr;
        for (std::size_t i : target.tracks) {
            const AnimationTrack& track = tracks_[i];
            using K = AnimationProperties::Kind;
            switch (track.binding.kind) {
                case K::Position:
                case K::Euler:
                case K::Scale: {
                    // The kind doubles as an array index, so Position, Euler and Scale must stay
                    // 0, 1 and 2.
                    const int p = int(track.binding.kind);
                    values[p][track.binding.axis] = track.curve.Evaluate(time);
                    // Curves on x and z give 1 | 4 = 5, so merge fills in only y from the object.
                    mask[p] |= 1 << track.binding.axis;
                    break;
                }
                case K::Active: active = &track; break;
                case K::Custom:
                    if (auto* set = AnimationProperties::FindSetter(track.property)) (*set)(*o, track.curve.Evaluate(time));
                    else WarnUnknownPropertyOnce(track.property);
                    break;
            }
        }
        auto merge = [&](int p, Vec3 current) {
            for (int a = 0; a < 3; ++a)
                if (!(mask[p] & (1 << a))) values[p][a] = current[a];
            return values[p];
        };
        if (mask[0]) tf.SetLocalPosition(merge(0, tf.localPosition()));
        // Reading Euler angles back from the rotation only when some axis is left alone keeps
        // fully animated rotations free of the round trip.
        if (mask[1]) tf.SetLocalEulerAngles(mask[1] == 7 ? values[1] : merge(1, tf.localEulerAngles()));
        if (mask[2]) tf.SetLocalScale(merge(2, tf.localScale()));
        // Applied last, so the object already has its new pose when its active state changes.
        if (active) o->SetActive(active->curve.Evaluate(time) >= 0.5f);
    }
}

}  // namespace engine
