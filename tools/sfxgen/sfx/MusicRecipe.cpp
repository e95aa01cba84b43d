// The background loop: eight bars of slow A-minor chords with a pad, a soft bell arpeggio, a
// round bass and a plucked melody in the second half.
#include <array>
#include <cmath>

#include "sfx/Audio.h"
#include "sfx/Processing.h"
#include "sfx/Recipes.h"
#include "sfx/Sequencer.h"
#include "sfx/Voices.h"

namespace sfx::recipe {

using namespace sfx::voice;
using BT = Biquad::Type;

namespace {

constexpr double kBpm = 80.0;
constexpr int kBars = 8;
constexpr int kBeatsPerBar = 4;

struct Chord {
    double bass;
    std::array<double, 4> pad;
};

// Am7 Fmaj7 Cmaj7 Gadd9 | Am7 Fmaj7 Dm7 E7 — the E7 leads back into the first bar.
constexpr std::array<Chord, kBars> kChords = {{
    {45, {57, 60, 64, 67}},
    {41, {53, 57, 60, 64}},
    {48, {55, 60, 64, 71}},
    {43, {55, 59, 62, 69}},
    {45, {57, 60, 64, 67}},
    {41, {53, 57, 60, 64}},
    {38, {50, 53, 57, 60}},
    {40, {52, 56, 59, 62}},
}};

Buffer padVoice(double freq, double gate, double velocity) {
    const Envelope env = Envelope::adsr(0.9, 1.0, 0.8, 1.6);
    // Two triangles a few cents apart beat slowly against each other; a sub sine adds warmth.
    Oscillator high(Wave::Triangle), low(Wave::Triangle, 0.25), sub(Wave::Sine);
    Buffer v = Buffer::generate(env.end(gate), [&](double t, std::size_t) {
        const double mixed = high.next(freq * 1.0023) + low.next(freq * 0.9977) + 0.4 * sub.next(freq * 0.5);
        return env.at(t, gate) * mixed;
    });
    return filtered(v, BT::LowPass, 1300.0).scale(velocity);
}

Buffer bellVoice(double freq, double, double velocity) {
    return fmBell(freq, 1.6, 1.0, 1.3, 0.45).scale(velocity);
}

Buffer bassVoice(double freq, double gate, double velocity) {
    const Envelope env = Envelope::adsr(0.12, 0.6, 0.7, 0.45);  // swelling in, not plucked
    Buffer v = tone(Wave::Sine, freq, freq, 0.0, env, gate);
    v.mix(tone(Wave::Triangle, freq * 2.0, freq * 2.0, 0.0, env, gate), 0.0, 0.12);
    return v.scale(velocity);
}

Buffer pluckVoice(double freq, double gate, double velocity) {
    Rng rng(static_cast<std::uint64_t>(std::lround(freq * 1000.0 + gate * 10.0)));
    // Darkened so the string's noisy attack stays a soft harp rather than a pick.
    return filtered(pluck(rng, freq, gate + 1.2, 0.8), BT::LowPass, 2200.0).scale(velocity);
}

}  // namespace

double musicLoopSeconds() { return kBars * kBeatsPerBar * 60.0 / kBpm; }

Channels music() {
    Sequencer seq(kBpm);
    const int pad = seq.addInstrument(padVoice);
    const int bell = seq.addInstrument(bellVoice);
    const int bass = seq.addInstrument(bassVoice);
    const int lead = seq.addInstrument(pluckVoice);

    // Arpeggio order through the chord (an octave up) and its gentle accent pattern.
    constexpr std::array<int, 8> arpOrder = {0, 2, 1, 3, 2, 1, 3, 2};
    constexpr std::array<double, 8> arpVel = {0.9, 0.45, 0.65, 0.45, 0.75, 0.4, 0.6, 0.4};

    for (int bar = 0; bar < kBars; ++bar) {
        const Chord& c = kChords[static_cast<std::size_t>(bar)];
        const double b0 = bar * kBeatsPerBar;
        for (int i = 0; i < 4; ++i)
            seq.add({b0, 4.0, c.pad[static_cast<std::size_t>(i)], 0.2, -0.45 + 0.3 * i, pad});
        seq.add({b0, 2.8, c.bass, 0.5, 0.0, bass});
        seq.add({b0 + 3.0, 0.9, c.bass + 12.0, 0.25, 0.0, bass});
        for (int e = 0; e < 8; ++e) {
            const double m = c.pad[static_cast<std::size_t>(arpOrder[static_cast<std::size_t>(e)])] + 12.0;
            seq.add({b0 + 0.5 * e, 0.5, m, 0.16 * arpVel[static_cast<std::size_t>(e)], e % 2 ? 0.4 : -0.4, bell});
        }
    }

    // Melody over the second half: beat, length, pitch.
    struct Tune {
        double beat, beats, midi;
    };
    constexpr Tune melody[] = {
        {16.0, 2.0, 76}, {18.0, 1.0, 74}, {19.0, 1.0, 72},  // E5 D5 C5
        {20.0, 3.0, 69}, {23.0, 1.0, 72},                   // A4 C5
        {24.0, 1.5, 74}, {25.5, 0.5, 77}, {26.0, 2.0, 76},  // D5 F5 E5
        {28.0, 2.0, 71}, {30.0, 1.5, 68}, {31.5, 0.5, 71},  // B4 G#4, B4 back into the top
    };
    for (const Tune& t : melody) seq.add({t.beat, t.beats, t.midi, 0.45, 0.15, lead});

    Channels out = seq.render();
    addPingPong(out[0], out[1], 0.75 * seq.secondsPerBeat(), 0.3, 0.22);
    // Releases and echoes that ring past the last bar continue over the first one.
    const std::size_t loop = samplesFor(musicLoopSeconds());
    for (Buffer& ch : out) {
        ch = filtered(ch, BT::HighPass, 20.0);
        foldLoop(ch, loop);
    }
    return out;
}

}  // namespace sfx::recipe
