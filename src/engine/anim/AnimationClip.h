#pragma once
// A clip: curves that drive properties of an object and its descendants, and events at times.
//
// A curve targets a path relative to the animated object ("" is the object itself, "Body/Head"
// a grandchild) and a property named as in AnimationProperties. Targets that do not exist are
// skipped, so one clip serves rigs that lack a part. An event calls the method of that name, as
// registered with the type registry, on the components of the animated object.
#include <string>
#include <utility>
#include <vector>

#include "engine/anim/AnimationCurve.h"
#include "engine/anim/AnimationProperties.h"
#include "engine/core/Math.h"

namespace engine {

class GameObject;

struct AnimationTrack {
    std::string path;
    std::string property;
    AnimationCurve curve;
    AnimationProperties::Binding binding;
};

struct AnimationEvent {
    float time = 0.f;  // seconds into the clip
    std::string function;
};

class AnimationClip {
public:
    AnimationClip(std::string name, float length, bool loop);

    const std::string& name() const { return name_; }
    float length() const { return length_; }  // seconds
    bool loop() const { return loop_; }

    // Throws std::invalid_argument for a property no curve can drive.
    AnimationClip& AddCurve(std::string path, std::string property, AnimationCurve curve);
    AnimationClip& AddCurve(std::string path, std::string property, std::vector<Keyframe> keys,
                            Interpolation mode = Interpolation::Smooth);
    // "localPosition", "localEulerAngles" or "localScale" as three curves, one per axis.
    AnimationClip& AddVectorCurve(const std::string& path, const std::string& property,
                                  const std::vector<std::pair<float, Vec3>>& keys,
                                  Interpolation mode = Interpolation::Smooth);
    // Events at the same time keep the order they were added in.
    AnimationClip& AddEvent(float time, std::string function);

    const std::vector<AnimationTrack>& tracks() const { return tracks_; }
    const std::vector<AnimationEvent>& events() const { return events_; }

    // The curves grouped by target path, each target's tracks in order (for writing one
    // vector per transform property).
    struct Target {
        std::string path;
        std::vector<std::size_t> tracks;
    };
    const std::vector<Target>& targets() const { return targets_; }

    // Writes the pose at `time` seconds (clamped to the clip) into `root` and its descendants.
    void Sample(GameObject& root, float time) const;

private:
    std::string name_;
    float length_;
    bool loop_;
    std::vector<AnimationTrack> tracks_;
    std::vector<AnimationEvent> events_;
    std::vector<Target> targets_;
};

}  // namespace engine
