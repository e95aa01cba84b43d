/*
 * Produces repeatable pseudo-random numbers. A seed or hashed name is mixed into a nonzero state,
 * each draw advances that state, and the floating-point helpers scale one draw each, so results
 * depend on the order of calls.
 */
#include "sfx/Rng.h"

namespace sfx {

namespace {
// splitmix64 spreads a weak seed (0, 1, 2, ...) over the whole state.
std::uint64_t mixSeed(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}
}  // namespace

Rng::Rng(std::uint64_t seed) : state_(mixSeed(seed)) {
    if (state_ == 0) state_ = 0x2545F4914F6CDD1Dull;  // xorshift must never hold zero
}

Rng Rng::forName(std::string_view name) {
    std::uint64_t h = 0xCBF29CE484222325ull;  // FNV-1a
    for (char c : name) {
        // The cast gives the same hash whether plain char is signed or not.
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001B3ull;
    }
    return Rng(h);
}

std::uint32_t Rng::nextU32() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return static_cast<std::uint32_t>((state_ * 0x2545F4914F6CDD1Dull) >> 32);
}

double Rng::uniform() { return nextU32() * (1.0 / 4294967296.0); }

double Rng::bipolar() { return 2.0 * uniform() - 1.0; }

double Rng::range(double lo, double hi) { return lo + (hi - lo) * uniform(); }

}  // namespace sfx
