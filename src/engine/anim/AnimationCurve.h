#pragma once
// One animated number over time: keyframes and how to go between them.
#include <vector>

namespace engine {

enum class Interpolation {
    Linear,  // straight lines between keys
    Smooth,  // eases out of every key and into the next (flat at each key)
    Step     // holds each key's value until the next key
};

struct Keyframe {
    float time = 0.f;  // seconds
    float value = 0.f;
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    // Keys are sorted by time; before the first key and after the last the end values hold.
    explicit AnimationCurve(std::vector<Keyframe> keys, Interpolation mode = Interpolation::Linear);

    float Evaluate(float time) const;
    const std::vector<Keyframe>& keys() const { return keys_; }
    Interpolation interpolation() const { return mode_; }
    bool empty() const { return keys_.empty(); }

private:
    std::vector<Keyframe> keys_;
    Interpolation mode_ = Interpolation::Linear;
};

}  // namespace engine
