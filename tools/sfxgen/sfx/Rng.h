#pragma once

#include <cstdint>
#include <string_view>

namespace sfx {

// Small fixed-seed generator (xorshift64*), so every noise burst is the same on every run.
class Rng {
public:
    explicit Rng(std::uint64_t seed);

    // Seed derived from a clip name: adding or reordering clips never changes another clip's noise.
    static Rng forName(std::string_view name);

    std::uint32_t nextU32();
    double uniform();  // [0, 1)
    double bipolar();  // [-1, 1)
    double range(double lo, double hi);

private:
    std::uint64_t state_;
};

}  // namespace sfx
