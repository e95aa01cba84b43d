// Clips of the pre-placed effect sources, which the game plays by slot number.
#include <cmath>

#include "sfx/Audio.h"
#include "sfx/Processing.h"
#include "sfx/Recipes.h"
#include "sfx/Voices.h"

namespace sfx::recipe {

using namespace sfx::voice;
using BT = Biquad::Type;

Buffer switchPress() {
    Rng rng = Rng::forName("slot.switch");
    Buffer out = Buffer::ofSeconds(0.5);
    // Click as the plate gives, clunk as it bottoms out, a faint click as it springs back.
    out.mix(click(rng, 4200.0, 0.003, 0.04), 0.0, 0.6);
    out.mix(thump(170.0, 75.0, 0.04, 0.07, 0.35), 0.03, 1.0);
    out.mix(shaped(filtered(noise(rng, 0.2), BT::LowPass, 700.0), Envelope::percussive(0.001, 0.03, 0.2)),
            0.03, 0.5);
    out.mix(click(rng, 3000.0, 0.003, 0.04), 0.4, 0.25);
    return out;
}

Buffer switchAbnormal() { return wrongSwitch("slot.switch_abnormal"); }

Buffer chapterAnnouncement() { return chapterJingle("slot.new_chapter"); }

Buffer door() { return doorGrind("slot.door", 0.9, 0.0); }

Buffer spare() {
    return tone(Wave::Sine, 880.0, 660.0, 0.03, Envelope::percussive(0.002, 0.04, 0.15), 0.0);
}

Buffer goal() {
    Rng rng = Rng::forName("slot.goal");
    const double length = 1.7;
    Buffer out = Buffer::ofSeconds(length);
    // Bright climbing arpeggio ...
    const double arp[] = {84, 88, 91, 96, 100};  // C6 E6 G6 C7 E7
    for (int i = 0; i < 5; ++i) out.mix(chime(midiToHz(arp[i]), 1.2, 0.8), 0.06 * i, 0.45);
    // ... showered with tiny glints that thin out.
    for (int i = 0; i < 40; ++i) {
        const double t = 0.05 + 1.15 * rng.uniform() * rng.uniform();
        out.mix(chime(rng.range(3000.0, 9000.0), 0.18, 0.2), t, 0.07 * rng.range(0.4, 1.0));
    }
    out.mix(shaped(filtered(noise(rng, 1.2), BT::HighPass, 7000.0), Envelope::adsr(0.1, 0.4, 0.3, 0.6), 0.6),
            0.05, 0.04);
    addEcho(out, 0.11, 0.3, 0.3);
    out.resize(samplesFor(length));
    return out.fadeOut(0.3);
}

Buffer rewind() {
    Rng rng = Rng::forName("slot.rewind");
    const double s = 1.0;
    // A reversed swell: noise sweeping down while it grows, like a sound played backwards.
    Buffer sweep = filtered(noise(rng, s), BT::BandPass,
                            [s](double t) { return 3000.0 * std::pow(250.0 / 3000.0, t / s); }, 1.6);
    Buffer out = shaped(std::move(sweep), [s](double t) {
        const double x = t / s;
        return std::pow(x, 1.6) * (x < 0.88 ? 1.0 : 0.5 * (1.0 + std::cos(kPi * (x - 0.88) / 0.12)));
    });
    Oscillator osc(Wave::Sine);
    Buffer tape = Buffer::generate(s, [&](double t, std::size_t) {
        const double f = 1400.0 * std::pow(0.25, t / s) * (1.0 + 0.02 * std::sin(kTwoPi * 14.0 * t));
        return osc.next(f);
    });
    out.mix(shaped(std::move(tape), Envelope::adsr(0.2, 0.3, 0.8, 0.2), 0.8), 0.0, 0.2);
    return out;
}

Buffer rewindClock() { return clockTicks("slot.clock", 1.1, 0.1, 0.05); }

Buffer rewindClockWarp() { return timeWarp("slot.clock_warp", 1.1); }

Buffer appear() { return pop("slot.appear", 300.0, 1100.0); }

Buffer standRisen() { return stoneSettle("slot.stand", 0.8); }

Buffer puzzleStandRisen() {
    Buffer out = stoneSettle("slot.puzzle_stand", 0.6);
    out.scale(0.8);
    out.mix(chime(midiToHz(88), 0.8, 0.7), 0.05, 0.4);  // E6
    out.mix(chime(midiToHz(95), 0.7, 0.7), 0.15, 0.35);  // B6
    return out;
}

Buffer leverPull() { return ratchetLever("slot.lever"); }

Buffer prisonRise() {
    Rng rng = Rng::forName("slot.prison");
    const double s = 1.4;
    const double rise = 0.25;
    Buffer out = Buffer::ofSeconds(s);
    // Bars shooting up out of the floor: a heavy rush, then iron slamming into place.
    out.mix(shaped(rumble(rng, s, 140.0), Envelope::percussive(0.02, 0.4, s, 0.2)), 0.0, 0.9);
    out.mix(tone(Wave::Sine, 38.0, 52.0, rise, Envelope::percussive(0.02, 0.4, s, 0.2), 0.0), 0.0, 0.6);
    out.mix(shaped(filtered(noise(rng, 0.35), BT::BandPass, 600.0, 2.0),
                   Envelope::adsr(0.03, 0.1, 0.8, 0.08), rise),
            0.0, 0.5);
    out.mix(chime(180.0, 1.1, 1.2), rise, 0.5);
    out.mix(chime(415.0, 0.8, 1.5), rise, 0.25);  // the bars ring against each other
    out.mix(click(rng, 2200.0, 0.004, 0.05), rise, 0.45);
    out.mix(thump(120.0, 55.0, 0.05, 0.1, 0.4), rise, 0.9);
    return out;
}

}  // namespace sfx::recipe
