/*
 * Holds the sample arithmetic that clips are built from: filling, mixing, scaling, fading and
 * measuring. Times in seconds become sample counts through samplesFor, and the editing methods
 * change the buffer in place and return it so calls can be chained.
 */
#include "sfx/Buffer.h"

#include <algorithm>
#include <cmath>

#include "sfx/Audio.h"

namespace sfx {

Buffer Buffer::ofSeconds(double seconds) { return Buffer(samplesFor(seconds)); }

Buffer Buffer::generate(double seconds, const std::function<double(double, std::size_t)>& fn) {
    Buffer b = ofSeconds(seconds);
    for (std::size_t i = 0; i < b.size(); ++i) b.data_[i] = fn(secondsFor(i), i);
    return b;
}

double Buffer::duration() const { return secondsFor(data_.size()); }

// A negative time gives sample 0, so the sound then starts at the beginning.
Buffer& Buffer::mix(const Buffer& other, double atSeconds, double gain) {
    return mixAt(other, samplesFor(atSeconds), gain);
}

Buffer& Buffer::mixAt(const Buffer& other, std::size_t atSample, double gain) {
    // Grows but never shrinks: mixing 300 samples at 900 into a buffer of 1000 makes it 1200, with
    // the new part silent before the addition.
    if (atSample + other.size() > data_.size()) data_.resize(atSample + other.size(), 0.0);
    for (std::size_t i = 0; i < other.size(); ++i) data_[atSample + i] += gain * other.data_[i];
    return *this;
}

Buffer& Buffer::scale(double gain) {
    for (double& s : data_) s *= gain;
    return *this;
}

Buffer& Buffer::resize(std::size_t samples) {
    data_.resize(samples, 0.0);
    return *this;
}

Buffer& Buffer::fadeIn(double seconds) {
    // The ramp is cut to the clip's length. With n at 0 the loop is skipped, so nothing is divided
    // by zero.
    const std::size_t n = std::min(samplesFor(seconds), data_.size());
    for (std::size_t i = 0; i < n; ++i)
        data_[i] *= 0.5 * (1.0 - std::cos(kPi * static_cast<double>(i) / static_cast<double>(n)));
    return *this;
}

Buffer& Buffer::fadeOut(double seconds) {
    const std::size_t n = std::min(samplesFor(seconds), data_.size());
    const std::size_t start = data_.size() - n;
    // Reaches exactly 0 on the last sample.
    for (std::size_t i = 0; i < n; ++i) {
        // Dividing by n - 1 puts x at 1 on the last sample: for n = 5 the gains are 1, 0.85, 0.5,
        // 0.15 and 0. A one-sample fade would divide by zero, so it goes straight to silence.
        const double x = n > 1 ? static_cast<double>(i) / static_cast<double>(n - 1) : 1.0;
        data_[start + i] *= 0.5 * (1.0 + std::cos(kPi * x));
    }
    return *this;
}

double Buffer::peak() const {
    double p = 0.0;
    for (double s : data_) p = std::max(p, std::fabs(s));
    return p;
}

double Buffer::rms() const {
    if (data_.empty()) return 0.0;
    double sum = 0.0;
    for (double s : data_) sum += s * s;
    return std::sqrt(sum / static_cast<double>(data_.size()));
}

}  // namespace sfx
