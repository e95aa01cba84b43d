/*
 * Gives the value of one animated number at a time: keys are sorted once on construction, so
 * evaluation can binary-search the segment and blend its two ends.
 */
#include "engine/anim/AnimationCurve.h"

#include <algorithm>

namespace engine {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys, Interpolation mode)
    : keys_(std::move(keys)), mode_(mode) {
    // A stable sort keeps keys of equal time in the given order, so the last of them starts the
    // next segment and the value jumps there.
    std::stable_sort(keys_.begin(), keys_.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

float AnimationCurve::Evaluate(float time) const {
    if (keys_.empty()) return 0.f;
    if (time <= keys_.front().time) return keys_.front().value;
    if (time >= keys_.back().time) return keys_.back().value;
    // The first key later than `time`; the one before it starts the segment.
    auto next = std::upper_bound(keys_.begin(), keys_.end(), time,
                                 [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& b = *next;
    const Keyframe& a = *(next - 1);
    const float span = b.time - a.time;
    if (span <= 0.f) return b.value;
    float u = (time - a.time) / span;
    switch (mode_) {
        case Interpolation::Step: return a.value;
        // At u = 0.25 this gives 0.0625 * 2.5 = 0.15625.
        case Interpolation::Smooth: u = u * u * (3.f - 2.f * u); break;
        case Interpolation::Linear: break;
    }
    return a.value + (b.value - a.value) * u;
}

}  // namespace engine
