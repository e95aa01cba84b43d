#pragma once

#include <functional>

#include "sfx/Biquad.h"
#include "sfx/Buffer.h"
#include "sfx/Envelope.h"
#include "sfx/Oscillator.h"
#include "sfx/Rng.h"

// Building blocks the sound recipes are mixed from. Each returns a fresh mono buffer that
// starts and ends at silence.
namespace sfx::voice {

// Oscillator note whose pitch glides exponentially from f0 to f1 during the first `glide`
// seconds, shaped by `env` with the gate held for `gate` seconds.
Buffer tone(Wave wave, double f0, double f1, double glide, const Envelope& env, double gate);

// `tone` with a sinusoidal vibrato of `depthSemitones` at `rateHz`.
Buffer vibratoTone(Wave wave, double freq, double rateHz, double depthSemitones,
                   const Envelope& env, double gate);

// White noise.
Buffer noise(Rng& rng, double seconds);

// Runs `in` through a filter whose cutoff follows freqAt(t) (updated every 16 samples).
Buffer filtered(const Buffer& in, Biquad::Type type, const std::function<double(double)>& freqAt,
                double q);
Buffer filtered(const Buffer& in, Biquad::Type type, double freq, double q = 0.7071);

// Multiplies by an envelope (the buffer is cut at the envelope's end).
Buffer shaped(Buffer in, const Envelope& env, double gate = 0.0);
// Multiplies by an arbitrary gain curve gainAt(t).
Buffer shaped(Buffer in, const std::function<double(double)>& gainAt);

// Glockenspiel-like strike: inharmonic partials, the higher ones dying faster.
Buffer chime(double freq, double seconds, double brightness = 1.0);

// Two-operator FM bell; the modulation index falls with the note so the strike is bright and
// the tail pure.
Buffer fmBell(double freq, double seconds, double ratio, double index, double tau);

// Low sine hit whose pitch drops from f0 to f1: kicks, thuds, clunks, booms.
Buffer thump(double f0, double f1, double glide, double tau, double seconds);

// Very short band-passed noise tick with a resonant ping at `centreHz`.
Buffer click(Rng& rng, double centreHz, double tau, double seconds = 0.04);

// Karplus-Strong plucked string; `damping` in (0, 1], lower rings longer and darker.
Buffer pluck(Rng& rng, double freq, double seconds, double damping);

// Smooth random control curve in [-1, 1]: random points `rateHz` apart, cosine-interpolated.
Buffer valueNoise(Rng& rng, double seconds, double rateHz);

// Sample-by-sample product; the result is as long as `in`, with `gain` taken as 0 past its end.
Buffer modulate(Buffer in, const Buffer& gain);

// Band-limited low noise rumble: low-passed noise with a slow random wobble.
Buffer rumble(Rng& rng, double seconds, double cutoffHz);

}  // namespace sfx::voice
