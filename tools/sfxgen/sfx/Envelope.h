#pragma once

namespace sfx {

// Amplitude envelope evaluated at a time since note start. Every shape starts at 0 and ends at
// exactly 0, so a clip built from envelopes never clicks at a note edge.
class Envelope {
public:
    // Linear attack, exponential-like decay to the sustain level while the gate is held, then a
    // smooth (raised cosine) release from whatever level the note had reached.
    static Envelope adsr(double attack, double decay, double sustain, double release);

    // Linear attack, then exponential decay with time constant `tau`; the last `taper` seconds
    // before `length` bend the tail smoothly down to 0.
    static Envelope percussive(double attack, double tau, double length, double taper = 0.02);

    // Value for a note whose gate is held for `gate` seconds (ignored by percussive shapes).
    double at(double t, double gate) const;

    // Time after which the envelope stays at 0.
    double end(double gate) const;

private:
    enum class Shape { Adsr, Percussive };
    Envelope(Shape shape, double a, double b, double c, double d);
    double held(double t) const;

    Shape shape_;
    double attack_;
    double decayOrTau_;
    double sustainOrLength_;
    double releaseOrTaper_;
};

}  // namespace sfx
