#include "sfx/Oscillator.h"

#include <cmath>

#include "sfx/Audio.h"

namespace sfx {

namespace {
double wrap01(double p) { return p - std::floor(p); }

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
    const double p = wrap01(phase_ + phaseOffset);
    double v = 0.0;
    switch (wave_) {
        case Wave::Sine:
            v = std::sin(kTwoPi * p);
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
    phase_ = wrap01(phase_ + dt);
    return v;
}

}  // namespace sfx
