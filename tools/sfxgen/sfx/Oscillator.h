#pragma once

namespace sfx {

enum class Wave { Sine, Triangle, Saw, Square };

// Phase-accumulating oscillator: the frequency may change every sample, so glides stay smooth.
// Saw and square are band-limited (polyBLEP) to keep high notes free of aliasing hiss.
class Oscillator {
public:
    explicit Oscillator(Wave wave, double phase = 0.0);

    // Sample at the current phase, then advance by one sample at `freqHz`.
    double next(double freqHz);
    // Phase modulation input (radians / 2π) for FM voices.
    double next(double freqHz, double phaseOffset);

private:
    Wave wave_;
    double phase_;  // [0, 1)
};

}  // namespace sfx
