// One-off clips played through the sound manager's on-demand players.
#include <cmath>

#include "sfx/Audio.h"
#include "sfx/Processing.h"
#include "sfx/Recipes.h"
#include "sfx/Voices.h"

namespace sfx::recipe {

using namespace sfx::voice;
using BT = Biquad::Type;

Buffer button() {
    Rng rng = Rng::forName("Button");
    // Soft, short and dry: a falling sine blip over a tiny tick.
    Buffer out = tone(Wave::Sine, 1900.0, 950.0, 0.025, Envelope::percussive(0.001, 0.02, 0.12), 0.0);
    out.mix(tone(Wave::Triangle, 620.0, 600.0, 0.02, Envelope::percussive(0.001, 0.025, 0.12), 0.0),
            0.0, 0.25);
    out.mix(click(rng, 3500.0, 0.003, 0.03), 0.0, 0.3);
    return out;
}

Buffer newChapter() { return chapterJingle("NewChapter"); }

Buffer doorOpen() {
    Buffer out = doorGrind("Door_Open", 1.2, -1.0);
    out.mix(stoneSettle("Door_Open.settle", 0.5), 1.0, 0.45);
    return out;
}

Buffer doorClose() {
    Rng rng = Rng::forName("Door_Close");
    Buffer out = doorGrind("Door_Close", 1.1, 1.0);
    // The slab lands in its frame.
    out.mix(thump(95.0, 45.0, 0.08, 0.12, 0.35), 1.0, 1.0);
    out.mix(shaped(filtered(noise(rng, 0.3), BT::LowPass, 600.0),
                   Envelope::percussive(0.001, 0.05, 0.3)),
            1.0, 0.6);
    return out;
}

Buffer cannon() {
    Rng rng = Rng::forName("Canon");
    const double s = 1.6;
    Buffer out = thump(120.0, 38.0, 0.3, 0.35, s);
    // The blast: noise whose brightness collapses right after the shot.
    Buffer blast = filtered(noise(rng, s), BT::LowPass,
                            [](double t) { return 200.0 + 3800.0 * std::exp(-t / 0.08); }, 0.9);
    out.mix(shaped(std::move(blast), Envelope::percussive(0.001, 0.18, s)), 0.0, 0.8);
    out.mix(shaped(filtered(noise(rng, 0.08), BT::HighPass, 1800.0),
                   Envelope::percussive(0.0005, 0.012, 0.08, 0.01)),
            0.0, 0.5);
    out.mix(shaped(rumble(rng, s, 70.0), Envelope::percussive(0.05, 0.5, s, 0.2)), 0.0, 0.6);
    return out;
}

Buffer exitPortal() {
    Rng rng = Rng::forName("Exit");
    const double s = 1.0;
    // Upward whoosh with a rising tone and a few glints at the top.
    Buffer swoosh = filtered(noise(rng, s), BT::BandPass,
                             [](double t) { return 300.0 * std::pow(10.0, std::min(t / 0.8, 1.0)); }, 2.0);
    Buffer out = shaped(std::move(swoosh), [s](double t) {
        const double x = t / s;
        return std::pow(std::sin(kPi * x), 2.0) * (1.0 - 0.4 * x);
    });
    out.mix(tone(Wave::Sine, 330.0, 1320.0, 0.7, Envelope::adsr(0.05, 0.3, 0.6, 0.3), 0.6), 0.0, 0.3);
    const double glints[] = {88, 91, 96};  // E6 G6 C7
    for (int i = 0; i < 3; ++i) out.mix(chime(midiToHz(glints[i]), 0.45, 0.8), 0.45 + 0.08 * i, 0.18);
    return out;
}

Buffer skill() {
    Rng rng = Rng::forName("skill2");
    const double s = 0.8;
    // FM zap: carrier climbing while the modulation index melts away.
    Oscillator carrier(Wave::Sine), modulator(Wave::Sine);
    const Envelope amp = Envelope::adsr(0.005, 0.25, 0.4, 0.35);
    Buffer out = Buffer::generate(s, [&](double t, std::size_t) {
        const double f = 440.0 * std::pow(3.0, std::min(t / 0.35, 1.0));
        const double index = 0.5 + 2.5 * std::exp(-t / 0.12);
        const double m = index * modulator.next(f * 1.5) / kTwoPi;
        return amp.at(t, 0.45) * carrier.next(f, m);
    });
    for (int i = 0; i < 6; ++i)
        out.mix(chime(midiToHz(i % 2 == 0 ? 93 : 96), 0.3, 0.5), 0.2 + 0.06 * i, 0.15 * (1.0 - 0.12 * i));
    out.mix(shaped(filtered(noise(rng, s), BT::HighPass, 5000.0), Envelope::percussive(0.01, 0.15, s)),
            0.0, 0.08);
    return out;
}

Buffer clock() { return clockTicks("Clock", 1.6, 0.25, 0.25); }

Buffer withClock() { return timeWarp("WithClock", 1.2); }

Buffer playerDie() {
    Rng rng = Rng::forName("PlayerDie");
    const double s = 0.9;
    Buffer out = Buffer::ofSeconds(s);
    // A heavy body thud, then a deflating "bwomp".
    out.mix(thump(150.0, 48.0, 0.12, 0.14, 0.6), 0.0, 1.0);
    out.mix(shaped(filtered(noise(rng, 0.3), BT::LowPass, 500.0), Envelope::percussive(0.001, 0.05, 0.3)),
            0.0, 0.6);
    Buffer bwomp = tone(Wave::Triangle, 392.0, 98.0, 0.55, Envelope::adsr(0.01, 0.3, 0.5, 0.25), 0.5);
    out.mix(filtered(bwomp, BT::LowPass, 1200.0), 0.05, 0.35);
    return out;
}

Buffer playerAppear() {
    Buffer out = pop("PlayerAppear", 260.0, 980.0);
    out.mix(chime(midiToHz(96), 0.3, 0.4), 0.05, 0.12);
    return out;
}

Buffer fail() {
    // Muted-horn "wah wah wah waaah": four falling notes, the last one wobbling.
    const double notes[] = {67, 66, 65, 64};  // G4 F#4 F4 E4
    const double starts[] = {0.0, 0.27, 0.54, 0.81};
    const double gates[] = {0.22, 0.22, 0.22, 0.6};
    Buffer out = Buffer::ofSeconds(1.7);
    for (int i = 0; i < 4; ++i) {
        const double f = midiToHz(notes[i]);
        const bool last = i == 3;
        const Envelope env = Envelope::adsr(0.03, 0.15, 0.75, last ? 0.25 : 0.06);
        Buffer horn = last ? vibratoTone(Wave::Saw, f, 5.5, 0.35, env, gates[i])
                           : tone(Wave::Saw, f, f, 0.0, env, gates[i]);
        horn.mix(tone(Wave::Square, f * 0.5, f * 0.5, 0.0, env, gates[i]), 0.0, 0.3);
        const double g = gates[i];
        // The mute opening and closing: "wah".
        horn = filtered(horn, BT::LowPass,
                        [g](double t) {
                            const double x = std::min(t / g, 1.0);
                            return 350.0 + 1500.0 * std::sin(kPi * std::min(x * 1.4, 1.0));
                        },
                        2.0);
        out.mix(horn, starts[i], 0.6);
    }
    return out;
}

Buffer standAppear1() {
    Rng rng = Rng::forName("StandAppear1");
    const double s = 0.9;
    // Rising rumble that opens up as the stand comes up, and a soft clunk at the top.
    Buffer out = filtered(noise(rng, s), BT::LowPass, [s](double t) { return 90.0 + 320.0 * t / s; }, 1.0);
    out.scale(2.0);
    out.mix(tone(Wave::Sine, 42.0, 62.0, 0.7, Envelope::adsr(0.1, 0.3, 0.8, 0.2), 0.7), 0.0, 0.5);
    out = shaped(std::move(out), Envelope::adsr(0.12, 0.3, 0.85, 0.2), 0.7);
    out.mix(thump(110.0, 60.0, 0.05, 0.07, 0.2), 0.7, 0.6);
    return out;
}

Buffer standAppear2() {
    Rng rng = Rng::forName("StandAppear2");
    const double s = 1.1;
    Buffer out = filtered(noise(rng, s), BT::LowPass, [s](double t) { return 80.0 + 260.0 * t / s; }, 1.0);
    out.scale(2.2);
    out.mix(doorGrind("StandAppear2.grind", 0.85, 0.6), 0.0, 0.45);
    out.mix(tone(Wave::Sine, 38.0, 55.0, 0.85, Envelope::adsr(0.1, 0.3, 0.8, 0.2), 0.8), 0.0, 0.6);
    out = shaped(std::move(out), Envelope::adsr(0.1, 0.3, 0.9, 0.25), 0.85);
    out.mix(stoneSettle("StandAppear2.settle", 1.0), 0.82, 0.8);
    out.resize(samplesFor(s + 0.3));
    return out.fadeOut(0.2);
}

Buffer standAppear2With() {
    Rng rng = Rng::forName("StandAppear2With");
    const double s = 1.2;
    Buffer out = filtered(noise(rng, 0.9), BT::LowPass, [](double t) { return 90.0 + 300.0 * t / 0.9; }, 1.0);
    out = shaped(std::move(out.scale(1.6)), Envelope::adsr(0.1, 0.3, 0.85, 0.2), 0.7);
    out.mix(tone(Wave::Sine, 42.0, 60.0, 0.7, Envelope::adsr(0.1, 0.3, 0.8, 0.2), 0.7), 0.0, 0.4);
    // The companion shimmer that tells a puzzle piece has locked in.
    out.mix(chime(midiToHz(88), 0.6, 0.7), 0.7, 0.35);
    out.mix(chime(midiToHz(95), 0.5, 0.7), 0.8, 0.3);
    out.resize(samplesFor(s));
    return out.fadeOut(0.15);
}

Buffer lever() { return ratchetLever("Lever"); }

Buffer switchFake() { return wrongSwitch("SwitchFake"); }

Buffer none() {
    // Never played; kept as a faint tick so every effect index has a loadable clip.
    return tone(Wave::Sine, 1000.0, 1000.0, 0.0, Envelope::percussive(0.001, 0.01, 0.1), 0.0);
}

}  // namespace sfx::recipe
