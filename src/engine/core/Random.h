#pragma once
// The one seeded generator every random draw of the game comes from.
#include <cstdint>
#include <random>

namespace engine {

class Random {
public:
    explicit Random(std::uint32_t seed = 12345) : gen_(seed) {}
    void Seed(std::uint32_t seed) { gen_.seed(seed); }
    // Whole number in [minInclusive, maxExclusive).
    int Range(int minInclusive, int maxExclusive) {
        if (maxExclusive <= minInclusive) return minInclusive;
        std::uint32_t span = std::uint32_t(maxExclusive - minInclusive);
        return minInclusive + int(Next() % span);
    }
    // Number in [min, max].
    float Range(float min, float max) { return min + (max - min) * Value(); }
    float Value() { return float(Next() >> 8) / float(1u << 24); }  // [0, 1)
    std::uint32_t Next() { return std::uint32_t(gen_()); }

private:
    std::mt19937 gen_;
};

}  // namespace engine
