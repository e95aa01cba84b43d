#pragma once

namespace sfx {

// Second-order IIR filter (direct form I). The cutoff can be moved while running, which is how
// sweeps (whooshes, rumbles that open up) are made.
class Biquad {
public:
    enum class Type { LowPass, HighPass, BandPass };

    Biquad(Type type, double freqHz, double q = 0.7071);

    void set(double freqHz, double q);
    void setFreq(double freqHz) { set(freqHz, q_); }
    double process(double x);
    void reset();

private:
    Type type_;
    double q_ = 0.7071;
    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

}  // namespace sfx
