#pragma once

#include <cstddef>
#include <functional>
#include <vector>

namespace sfx {

// One channel of audio at the generator's sample rate, samples nominally in [-1, 1].
class Buffer {
public:
    Buffer() = default;
    explicit Buffer(std::size_t samples) : data_(samples, 0.0) {}
    static Buffer ofSeconds(double seconds);
    // Fills `seconds` of audio from fn(t, i), with t the sample's time in seconds.
    static Buffer generate(double seconds, const std::function<double(double, std::size_t)>& fn);

    std::size_t size() const { return data_.size(); }
    bool empty() const { return data_.empty(); }
    double duration() const;
    double& operator[](std::size_t i) { return data_[i]; }
    double operator[](std::size_t i) const { return data_[i]; }
    const std::vector<double>& samples() const { return data_; }
    std::vector<double>& samples() { return data_; }

    // Adds `other` scaled by `gain` starting at `atSeconds`, growing this buffer as needed.
    Buffer& mix(const Buffer& other, double atSeconds = 0.0, double gain = 1.0);
    Buffer& mixAt(const Buffer& other, std::size_t atSample, double gain = 1.0);
    Buffer& scale(double gain);
    Buffer& resize(std::size_t samples);
    // Raised-cosine ramps at the clip's edges.
    Buffer& fadeIn(double seconds);
    Buffer& fadeOut(double seconds);

    double peak() const;
    double rms() const;

private:
    std::vector<double> data_;
};

// A clip: one buffer per channel (1 = mono, 2 = left/right).
using Channels = std::vector<Buffer>;

}  // namespace sfx
