/*
 * Computes a note's loudness at a moment after its start. Both factories pass their limits into
 * four shared fields whose meaning depends on the shape. at() then takes the attack and decay
 * level from held() and applies the closing fade itself, while end() gives the time at which that
 * fade finishes.
 */
#include "sfx/Envelope.h"

#include <algorithm>
#include <cmath>

#include "sfx/Audio.h"

namespace sfx {

Envelope::Envelope(Shape shape, double a, double b, double c, double d)
    : shape_(shape), attack_(std::max(a, 0.0)), decayOrTau_(std::max(b, 1e-6)),
      sustainOrLength_(c), releaseOrTaper_(std::max(d, 1e-6)) {}

Envelope Envelope::adsr(double attack, double decay, double sustain, double release) {
    return Envelope(Shape::Adsr, attack, decay, std::clamp(sustain, 0.0, 1.0), release);
}

Envelope Envelope::percussive(double attack, double tau, double length, double taper) {
    // Keeps the fade from starting before time zero when the clip is shorter than the taper.
    return Envelope(Shape::Percussive, attack, tau, length, std::min(taper, length));
}

double Envelope::held(double t) const {
    if (t < attack_) return t / attack_;
    const double sinceAttack = t - attack_;
    if (shape_ == Shape::Percussive) return std::exp(-sinceAttack / decayOrTau_);
    // "decay" is the time to come within 2 % of the sustain level.
    const double s = sustainOrLength_;
    return s + (1.0 - s) * std::exp(-4.0 * sinceAttack / decayOrTau_);
}

double Envelope::at(double t, double gate) const {
    if (t <= 0.0) return 0.0;
    if (shape_ == Shape::Percussive) {
        const double length = sustainOrLength_;
        if (t >= length) return 0.0;
        const double taperStart = length - releaseOrTaper_;
        double v = held(t);
        if (t > taperStart) v *= 0.5 * (1.0 + std::cos(kPi * (t - taperStart) / releaseOrTaper_));
        return v;
    }
    gate = std::max(gate, 0.0);
    if (t < gate) return held(t);
    const double x = (t - gate) / releaseOrTaper_;
    if (x >= 1.0) return 0.0;
    // A gate that ends mid-attack fades from the level reached: attack 0.1 and gate 0.05 start the
    // release at 0.5, without a jump.
    return held(gate) * 0.5 * (1.0 + std::cos(kPi * x));
}

double Envelope::end(double gate) const {
    if (shape_ == Shape::Percussive) return sustainOrLength_;
    return std::max(gate, 0.0) + releaseOrTaper_;
}

}  // namespace sfx
