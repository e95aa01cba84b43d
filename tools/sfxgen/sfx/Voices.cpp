/*
 * Synthesises mono buffers from oscillators, noise, envelopes and filters. The simple generators
 * (tone, noise) and processors (filtered, shaped) are combined into richer sounds: chime and thump
 * are built on tone, while click and rumble start from filtered noise. Functions that take an Rng
 * advance the caller's generator, so the order of calls and draws affects the result for a given
 * seed.
 */
#include "sfx/Voices.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "sfx/Audio.h"

namespace sfx::voice {

Buffer tone(Wave wave, double f0, double f1, double glide, const Envelope& env, double gate) {
    Oscillator osc(wave);
    // f0 must be nonzero, and both pitches need the same sign for pow to work with fractional
    // exponents.
    const double ratio = f1 / f0;
    return Buffer::generate(env.end(gate), [&](double t, std::size_t) {
        // Equal times give equal pitch ratios: gliding from 200 to 50 Hz over 0.1 s passes 100 Hz
        // at 0.05 s. With glide 0 the first branch is never taken, so there is no division by zero
        // and f1 sounds from the start.
        const double f = t < glide ? f0 * std::pow(ratio, t / glide) : f1;
        return env.at(t, gate) * osc.next(f);
    });
}

Buffer vibratoTone(Wave wave, double freq, double rateHz, double depthSemitones,
                   const Envelope& env, double gate) {
    Oscillator osc(wave);
    return Buffer::generate(env.end(gate), [&](double t, std::size_t) {
        // The swing is in semitones, so it is symmetric in ratio: a depth of 0.5 moves 440 Hz
        // between about 427.5 and 452.9 Hz.
        const double semis = depthSemitones * std::sin(kTwoPi * rateHz * t);
        return env.at(t, gate) * osc.next(freq * std::pow(2.0, semis / 12.0));
    });
}

Buffer noise(Rng& rng, double seconds) {
    return Buffer::generate(seconds, [&](double, std::size_t) { return rng.bipolar(); });
}

Buffer filtered(const Buffer& in, Biquad::Type type, const std::function<double(double)>& freqAt,
                double q) {
    Biquad f(type, freqAt(0.0), q);
    Buffer out(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        // Sample 0 is skipped because the constructor already used freqAt(0.0). Holding the cutoff
        // for 16 samples saves calling freqAt and setFreq on each one.
        if (i % 16 == 0 && i > 0) f.setFreq(freqAt(secondsFor(i)));
        out[i] = f.process(in[i]);
    }
    return out;
}

Buffer filtered(const Buffer& in, Biquad::Type type, double freq, double q) {
    Biquad f(type, freq, q);
    Buffer out(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) out[i] = f.process(in[i]);
    return out;
}

Buffer shaped(Buffer in, const Envelope& env, double gate) {
    // The min only ever shortens: an envelope that outlasts the input does not pad it.
    in.resize(std::min(in.size(), samplesFor(env.end(gate))));
    for (std::size_t i = 0; i < in.size(); ++i) in[i] *= env.at(secondsFor(i), gate);
    return in;
}

Buffer shaped(Buffer in, const std::function<double(double)>& gainAt) {
    for (std::size_t i = 0; i < in.size(); ++i) in[i] *= gainAt(secondsFor(i));
    return in;
}

Buffer chime(double freq, double seconds, double brightness) {
    struct Partial {
        double ratio, gain, tauScale;
    };
    // Free-free bar modes, lightly detuned, give the glassy bell colour.
    static const Partial partials[] = {
        {1.0, 1.0, 1.0}, {2.0, 0.18, 0.6}, {2.76, 0.45, 0.45}, {5.40, 0.22, 0.25}, {8.93, 0.10, 0.15}};
    // Decay scales with length: a 2 s chime has a base tau of 0.56 s, and its 5.40 partial gets a
    // quarter of that, 0.14 s.
    const double tau = seconds * 0.28;
    Buffer out = Buffer::ofSeconds(seconds);
    for (const Partial& p : partials) {
        const double f = freq * p.ratio;
        // Partials close to or above half the sample rate would alias to unrelated pitches, so
        // high notes simply lose their upper partials.
        if (f > 0.45 * kSampleRate) continue;
        // Brightness scales only the overtones; at 0 the fundamental is left alone at full gain.
        const double gain = p.ratio == 1.0 ? p.gain : p.gain * brightness;
        Buffer part = tone(Wave::Sine, f, f, 0.0,
                           Envelope::percussive(0.002, tau * p.tauScale, seconds, 0.05), 0.0);
        out.mix(part, 0.0, gain);
    }
    return out;
}

Buffer fmBell(double freq, double seconds, double ratio, double index, double tau) {
    Oscillator carrier(Wave::Sine), modulator(Wave::Sine);
    const Envelope amp = Envelope::percussive(0.003, tau, seconds, 0.05);
    const Envelope mod = Envelope::percussive(0.001, tau * 0.5, seconds, 0.05);
    return Buffer::generate(seconds, [&](double t, std::size_t) {
        // Dividing by 2 pi turns an index in radians into a fraction of a cycle: index 2 gives
        // about 0.318 when the envelope and modulator are both 1. The modulation envelope has half
        // the tau of the amplitude one, so the overtones fade first.
        const double m = index * mod.at(t, 0.0) * modulator.next(freq * ratio) / kTwoPi;
        return amp.at(t, 0.0) * carrier.next(freq, m);
    });
}

Buffer thump(double f0, double f1, double glide, double tau, double seconds) {
    return tone(Wave::Sine, f0, f1, glide, Envelope::percussive(0.002, tau, seconds, 0.04), 0.0);
}

Buffer click(Rng& rng, double centreHz, double tau, double seconds) {
    const Envelope env = Envelope::percussive(0.0005, tau, seconds, 0.005);
    Buffer n = shaped(filtered(noise(rng, seconds), Biquad::Type::BandPass, centreHz, 1.5), env);
    // The ping sits below the noise band, at 1600 Hz for a 2000 Hz centre, and its longer tau lets
    // it outlast the noise.
    Buffer ping = tone(Wave::Sine, centreHz * 0.8, centreHz * 0.8, 0.0,
                       Envelope::percussive(0.0005, tau * 1.5, seconds, 0.005), 0.0);
    return n.mix(ping, 0.0, 0.5);
}

Buffer pluck(Rng& rng, double freq, double seconds, double damping) {
    // The delay line holds one cycle, so its whole-sample length sets the pitch. At least 2
    // samples are needed for the averaging below to mix different values.
    const std::size_t period = std::max<std::size_t>(2, samplesFor(1.0 / freq));
    std::vector<double> line(period);
    // A soft (low-passed) excitation keeps the attack gentle.
    double prev = 0.0;
    double mean = 0.0;
    for (double& s : line) {
        prev = 0.5 * prev + 0.5 * rng.bipolar();
        s = prev;
        mean += s / static_cast<double>(period);
    }
    // Averaging leaves a constant unchanged, so an offset would fade only through the small loss
    // factor.
    for (double& s : line) s -= mean;  // a DC-free string leaves no offset behind
    // Applied once per trip round the line: damping 1 keeps 0.996 of the level and 0.5 keeps
    // 0.998.
    const double loss = 1.0 - 0.004 * damping;
    Buffer out = Buffer::ofSeconds(seconds);
    std::size_t pos = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const std::size_t nextPos = (pos + 1) % period;
        // The old value is read before being overwritten, so the first period of output is the
        // excitation itself.
        const double v = line[pos];
        line[pos] = 0.5 * (v + line[nextPos]) * loss;  // averaging = gentle low-pass per pass
        out[i] = v;
        pos = nextPos;
    }
    return shaped(std::move(out), Envelope::percussive(0.003, seconds, seconds, 0.08));
}

Buffer valueNoise(Rng& rng, double seconds, double rateHz) {
    const double step = 1.0 / rateHz;
    // The spare knots keep i + 1 in range: 1 s at 4 Hz makes 6 knots, and even t = 1 reads only
    // knots 4 and 5.
    const std::size_t points = static_cast<std::size_t>(std::ceil(seconds / step)) + 2;
    std::vector<double> knots(points);
    for (double& k : knots) k = rng.bipolar();
    return Buffer::generate(seconds, [&](double t, std::size_t) {
        const double pos = t / step;
        const std::size_t i = static_cast<std::size_t>(pos);
        // The weight is flat at both ends, so the curve passes each knot without a corner; halfway
        // between knots it is 0.5.
        const double w = 0.5 * (1.0 - std::cos(kPi * (pos - static_cast<double>(i))));
        return knots[i] * (1.0 - w) + knots[i + 1] * w;
    });
}

Buffer modulate(Buffer in, const Buffer& gain) {
    for (std::size_t i = 0; i < in.size(); ++i) in[i] *= i < gain.size() ? gain[i] : 0.0;
    return in;
}

Buffer rumble(Rng& rng, double seconds, double cutoffHz) {
    // Phase and rate are drawn before the noise; swapping the draws would change the sound for a
    // given seed.
    const double phase = kTwoPi * rng.uniform();
    const double rate = rng.range(2.0, 4.0);
    Buffer n = noise(rng, seconds);
    Buffer out = filtered(
        n, Biquad::Type::LowPass,
        [&](double t) { return cutoffHz * (1.0 + 0.3 * std::sin(kTwoPi * rate * t + phase)); }, 1.2);
    // For a 100 Hz cutoff the first pass wobbles between 70 and 130 Hz, and this one is fixed at
    // 150 Hz. The gain of 3 lifts a level that both low-passes have reduced.
    return filtered(out, Biquad::Type::LowPass, cutoffHz * 1.5, 0.7071).scale(3.0);
}

}  // namespace sfx::voice
