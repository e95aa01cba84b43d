#include "sfx/Oscillator.h"

#include <array>
#include <cmath>
#include <cstddef>

#include "sfx/Audio.h"

namespace sfx {

namespace {
double wrap01(double p) { return p - std::floor(p); }

// One cycle of sine, interpolated linearly: error below -100 dB, far under 16-bit resolution,
// at a fraction of the cost of calling sin for every sample of every voice.
constexpr std::size_t kTableSize = 4096;

const std::array<double, kTableSize + 1>& sineTable() {
    static const std::array<double, kTableSize + 1> table = [] {
        std::array<double, kTableSize + 1> t{};
        for (std::size_t i = 0; i <= kTableSize; ++i)
            t[i] = std::sin(kTwoPi * static_cast<double>(i) / kTableSize);
        return t;
    }();
    return table;
}

double tableSine(double p) {
    const double pos = p * kTableSize;
    const std::size_t i = static_cast<std::size_t>(pos);
    const double frac = pos - static_cast<double>(i);
    const auto& t = sineTable();
    return t[i] + (t[i + 1] - t[i]) * frac;
}

// Residual that rounds off the step of a discontinuous wave within one sample of the jump.
double polyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}
}  // namespace

Oscillator::Oscillator(Wave wave, double phase) : wave_(wave), phase_(wrap01(phase)) {}

double Oscillator::next(double freqHz) { return next(freqHz, 0.0); }

double Oscillator::next(double freqHz, double phaseOffset) {
    const double dt = std::fabs(freqHz) / kSampleRate;
    const double p = phaseOffset == 0.0 ? phase_ : wrap01(phase_ + phaseOffset);
    double v = 0.0;
    switch (wave_) {
        case Wave::Sine:
            v = tableSine(p);
            break;
        case Wave::Triangle:
            v = p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p;
            break;
        case Wave::Saw:
            v = 2.0 * p - 1.0 - polyBlep(p, dt);
            break;
        case Wave::Square:
            v = (p < 0.5 ? 1.0 : -1.0) + polyBlep(p, dt) - polyBlep(wrap01(p + 0.5), dt);
            break;
    }
    phase_ += dt;
    if (phase_ >= 1.0) phase_ = wrap01(phase_);
    return v;
}

}  // namespace sfx
