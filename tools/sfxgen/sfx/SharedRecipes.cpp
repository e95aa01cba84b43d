// Sound pieces that more than one clip is built from.
#include <algorithm>
#include <cmath>

#include "sfx/Audio.h"
#include "sfx/Processing.h"
#include "sfx/Recipes.h"
#include "sfx/Voices.h"

namespace sfx::recipe {

using namespace sfx::voice;
using BT = Biquad::Type;

Buffer doorGrind(std::string_view seed, double seconds, double direction) {
    Rng rng = Rng::forName(seed);
    const double s = seconds;
    // Stone on stone: band-passed noise whose centre wanders, with a stick-slip judder.
    const double ph1 = kTwoPi * rng.uniform(), ph2 = kTwoPi * rng.uniform();
    Buffer scrape = filtered(
        noise(rng, s), BT::BandPass,
        [&](double t) {
            const double base = 420.0 * std::pow(2.0, direction * 0.5 * t / s);
            return base * (1.0 + 0.25 * std::sin(kTwoPi * 5.3 * t + ph1) +
                           0.15 * std::sin(kTwoPi * 8.9 * t + ph2));
        },
        2.5);
    Buffer judder = valueNoise(rng, s, 22.0);
    for (std::size_t i = 0; i < judder.size(); ++i) judder[i] = 0.65 + 0.35 * judder[i];
    // A second low-pass steepens the band-pass skirts so the scrape stays gritty, not hissy.
    scrape = modulate(filtered(scrape, BT::LowPass, 1800.0), judder);
    Buffer grit = modulate(filtered(noise(rng, s), BT::BandPass, 2600.0, 1.2), judder);

    // The weight of the slab: low rumble and a low hum that bends with the direction of travel.
    Buffer low = rumble(rng, s, 110.0);
    Buffer hum = tone(Wave::Sine, 46.0, 46.0 * std::pow(2.0, direction * 0.15), s,
                      Envelope::adsr(0.1, 0.3, 0.8, 0.2), s - 0.2);

    Buffer out = Buffer::ofSeconds(s);
    out.mix(scrape, 0.0, 1.0).mix(grit, 0.0, 0.06).mix(low, 0.0, 0.8).mix(hum, 0.0, 0.45);
    return shaped(std::move(out), Envelope::adsr(0.07, 0.25, 0.8, 0.25), s - 0.25);
}

Buffer clockTicks(std::string_view seed, double seconds, double firstGap, double lastGap) {
    Rng rng = Rng::forName(seed);
    Buffer out = Buffer::ofSeconds(seconds);
    bool tick = true;
    for (double t = 0.0; t < seconds - 0.05;) {
        const double x = t / seconds;
        // Tick and tock: a bright escapement click over a small wooden body.
        const double hz = tick ? 3300.0 : 2300.0;
        Buffer c = click(rng, hz, 0.004, 0.045);
        Buffer body = shaped(filtered(noise(rng, 0.04), BT::BandPass, tick ? 1250.0 : 950.0, 4.0),
                             Envelope::percussive(0.0005, 0.007, 0.04, 0.005));
        c.mix(body, 0.0, 0.8);
        const double level = 1.0 - 0.35 * x;  // slowly receding
        out.mix(c, t, level);
        t += firstGap + (lastGap - firstGap) * x;
        tick = !tick;
    }
    return out;
}

Buffer timeWarp(std::string_view seed, double seconds) {
    Rng rng = Rng::forName(seed);
    const double s = seconds;
    // A soft chord sliding down an octave with a tape-like warble: time running backwards.
    Buffer out = Buffer::ofSeconds(s);
    const double chord[] = {midiToHz(81), midiToHz(85), midiToHz(88)};  // A5 C#6 E6
    for (double f0 : chord) {
        Oscillator osc(Wave::Sine, rng.uniform());
        const double wobble = rng.range(8.0, 10.0);
        Buffer v = Buffer::generate(s, [&](double t, std::size_t) {
            const double glide = std::pow(0.5, t / s);
            const double warble = 1.0 + 0.012 * std::sin(kTwoPi * wobble * t);
            return osc.next(f0 * glide * warble);
        });
        out.mix(v, 0.0, 0.3);
    }
    Buffer air = filtered(noise(rng, s), BT::BandPass,
                          [&](double t) { return 6000.0 * std::pow(0.25, t / s); }, 1.2);
    out.mix(air, 0.0, 0.25);
    return shaped(std::move(out), Envelope::adsr(0.25, 0.3, 0.8, 0.45), s - 0.45);
}

Buffer chapterJingle(std::string_view seed) {
    Rng rng = Rng::forName(seed);
    const double length = 1.9;
    Buffer out = Buffer::ofSeconds(length);
    // Rising arpeggio that lands on a ringing major chord.
    const double melody[] = {79, 84, 88, 91};  // G5 C6 E6 G6
    for (int i = 0; i < 4; ++i) out.mix(chime(midiToHz(melody[i]), 0.9, 0.7), 0.11 * i, 0.55);
    const double chord[] = {84, 88, 91, 96};  // C6 E6 G6 C7
    for (double m : chord) out.mix(chime(midiToHz(m), 1.4, 0.6), 0.48, 0.4);
    // A warm bed under the bells.
    for (double m : {60.0, 64.0, 67.0})
        out.mix(tone(Wave::Triangle, midiToHz(m), midiToHz(m), 0.0,
                     Envelope::adsr(0.05, 0.5, 0.5, 0.8), 0.7),
                0.45, 0.12);
    // Sparkle dust on the landing chord.
    for (int i = 0; i < 14; ++i) {
        const double t = 0.5 + 0.9 * rng.uniform() * rng.uniform();
        out.mix(chime(rng.range(3500.0, 7000.0), 0.25, 0.3), t, 0.08 * rng.range(0.5, 1.0));
    }
    addEcho(out, 0.15, 0.28, 0.25);
    out.resize(samplesFor(length));
    return out.fadeOut(0.3);
}

Buffer pop(std::string_view seed, double lowHz, double highHz) {
    Rng rng = Rng::forName(seed);
    Buffer out = tone(Wave::Sine, lowHz, highHz, 0.06, Envelope::percussive(0.001, 0.05, 0.25), 0.0);
    out.mix(tone(Wave::Sine, highHz * 0.55, highHz * 1.45, 0.05,
                 Envelope::percussive(0.001, 0.03, 0.15), 0.0),
            0.025, 0.3);
    out.mix(click(rng, 2500.0, 0.002, 0.03), 0.0, 0.25);
    return out;
}

Buffer ratchetLever(std::string_view seed) {
    Rng rng = Rng::forName(seed);
    Buffer out = Buffer::ofSeconds(0.45);
    // Pawl clicks over the teeth, then the handle hits its stop.
    for (int i = 0; i < 4; ++i)
        out.mix(click(rng, 2400.0 + 200.0 * i, 0.003, 0.03), 0.028 * i, 0.55 + 0.1 * i);
    const double stop = 0.115;
    out.mix(thump(190.0, 90.0, 0.05, 0.06, 0.3), stop, 1.0);
    out.mix(shaped(filtered(noise(rng, 0.2), BT::LowPass, 900.0),
                   Envelope::percussive(0.001, 0.03, 0.2)),
            stop, 0.6);
    out.mix(chime(520.0, 0.3, 1.3), stop, 0.12);  // a little metal ring
    return out;
}

Buffer wrongSwitch(std::string_view seed) {
    Rng rng = Rng::forName(seed);
    Buffer out = Buffer::ofSeconds(0.6);
    out.mix(thump(110.0, 70.0, 0.05, 0.06, 0.3), 0.0, 0.9);
    out.mix(click(rng, 1800.0, 0.003, 0.03), 0.0, 0.3);
    // Two low, slightly sour buzzes falling: "that was not it".
    const double notes[] = {110.0, 87.31};  // A2, F2
    for (int i = 0; i < 2; ++i) {
        const Envelope env = Envelope::adsr(0.01, 0.05, 0.8, 0.05);
        Buffer buzz = tone(Wave::Square, notes[i], notes[i], 0.0, env, 0.15);
        buzz.mix(tone(Wave::Saw, notes[i] * 1.012, notes[i] * 1.012, 0.0, env, 0.15), 0.0, 0.6);
        out.mix(filtered(buzz, BT::LowPass, 900.0), 0.06 + 0.19 * i, 0.35);
    }
    return out;
}

Buffer stoneSettle(std::string_view seed, double weight) {
    Rng rng = Rng::forName(seed);
    Buffer out = Buffer::ofSeconds(0.6);
    out.mix(thump(120.0 + 30.0 * (1.0 - weight), 58.0, 0.06, 0.08 + 0.04 * weight, 0.5), 0.0, 1.0);
    out.mix(shaped(filtered(noise(rng, 0.3), BT::LowPass, 700.0),
                   Envelope::percussive(0.001, 0.04, 0.3)),
            0.0, 0.5);
    // Grit shaken loose by the stop.
    for (int i = 0; i < 6; ++i)
        out.mix(click(rng, rng.range(1500.0, 3200.0), 0.002, 0.02), rng.range(0.02, 0.16),
                rng.range(0.08, 0.2));
    out.mix(shaped(rumble(rng, 0.6, 90.0), Envelope::percussive(0.004, 0.15, 0.6)), 0.0,
            0.4 * weight);
    return out;
}

}  // namespace sfx::recipe
