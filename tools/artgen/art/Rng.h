#pragma once
// A small fixed generator for scattering stars, flowers and flakes: the same sequence on every
// machine and every run.
#include <cstdint>

namespace art {

class Rng {
public:
    explicit Rng(std::uint32_t seed) : state_(seed * 2654435761u + 1u) {}
    std::uint32_t next() {
        // xorshift32
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    // Uniform in [lo, hi).
    float range(float lo, float hi) { return lo + (hi - lo) * static_cast<float>(next() >> 8) / 16777216.f; }

private:
    std::uint32_t state_;
};

}  // namespace art
