/*
 * Filters audio one sample at a time: set turns a frequency and q into coefficients, and process
 * applies them to the input and the last two inputs and outputs.
 */
#include "sfx/Biquad.h"

#include <algorithm>
#include <cmath>

#include "sfx/Audio.h"

namespace sfx {

Biquad::Biquad(Type type, double freqHz, double q) : type_(type) { set(freqHz, q); }

// Leaves the sample history alone, so a sweep can call it between samples without restarting the
// filter.
void Biquad::set(double freqHz, double q) {
    q_ = std::max(q, 0.05);
    // Keeps the frequency below half the sample rate; the upper limit is 19845 Hz.
    const double f = std::clamp(freqHz, 10.0, 0.45 * kSampleRate);
    const double w = kTwoPi * f / kSampleRate;
    const double cw = std::cos(w);
    const double alpha = std::sin(w) / (2.0 * q_);
    double b0 = 0, b1 = 0, b2 = 0;
    switch (type_) {
        case Type::LowPass:
            b0 = (1.0 - cw) * 0.5;
            b1 = 1.0 - cw;
            b2 = b0;
            break;
        case Type::HighPass:
            b0 = (1.0 + cw) * 0.5;
            b1 = -(1.0 + cw);
            b2 = b0;
            break;
        case Type::BandPass:  // constant 0 dB peak gain
            b0 = alpha;
            b1 = 0.0;
            b2 = -alpha;
            break;
    }
    // Dividing by a0 here spares process a division per sample.
    const double a0 = 1.0 + alpha;
    b0_ = b0 / a0;
    b1_ = b1 / a0;
    b2_ = b2 / a0;
    a1_ = -2.0 * cw / a0;
    a2_ = (1.0 - alpha) / a0;
}

double Biquad::process(double x) {
    const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return y;
}

void Biquad::reset() { x1_ = x2_ = y1_ = y2_ = 0.0; }

}  // namespace sfx
