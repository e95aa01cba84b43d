/*
 * Works on mixed clips in place: matching levels, wrapping tails into a loop and adding echoes.
 * Both echoes build their repeats in separate arrays, sized by echoTail(), before mixing them in,
 * so the feedback path never picks up already mixed output. Echoes lengthen a buffer, so
 * foldLoop() has to come after them to leave the exact loop length.
 */
#include "sfx/Processing.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "sfx/Audio.h"

namespace sfx {

namespace {
std::size_t echoTail(std::size_t delay, double feedback) {
    // Number of repeats until feedback^n falls below -80 dB.
    const double fb = std::clamp(std::fabs(feedback), 1e-6, 0.95);
    // The clamp keeps the divisor finite and nonzero. A feedback of 0.3 gives 9.21 / 1.20 = 7.65,
    // rounded up to 8, plus one: 9 delays of tail.
    const double repeats = std::ceil(std::log(1e-4) / std::log(fb)) + 1.0;
    return delay * static_cast<std::size_t>(repeats);
}
}  // namespace

void normalisePeak(Channels& channels, double peakDb) {
    double peak = 0.0;
    for (const Buffer& c : channels) peak = std::max(peak, c.peak());
    // Silence has no peak to scale, and dividing by it would give an infinite gain.
    if (peak <= 0.0) return;
    const double gain = dbToGain(peakDb) / peak;
    for (Buffer& c : channels) c.scale(gain);
}

void foldLoop(Buffer& buffer, std::size_t loopSamples) {
    if (loopSamples == 0) return;
    std::vector<double>& s = buffer.samples();
    if (s.size() < loopSamples) s.resize(loopSamples, 0.0);
    // Tails longer than one loop wrap repeatedly: with a loop of 4, samples 5 and 9 both add to
    // sample 1.
    for (std::size_t i = loopSamples; i < s.size(); ++i) s[i % loopSamples] += s[i];
    s.resize(loopSamples);
}

void addEcho(Buffer& buffer, double delaySeconds, double feedback, double wet) {
    // At least one sample, since with a zero delay each echo sample would read itself before it is
    // computed.
    const std::size_t delay = std::max<std::size_t>(1, samplesFor(delaySeconds));
    const std::size_t dryLength = buffer.size();
    std::vector<double> echo(dryLength + echoTail(delay, feedback), 0.0);
    // echo[n] = dry[n - d] + feedback * echo[n - d]
    for (std::size_t n = delay; n < echo.size(); ++n) {
        const double dry = n - delay < dryLength ? buffer[n - delay] : 0.0;
        echo[n] = dry + feedback * echo[n - delay];
    }
    buffer.resize(echo.size());
    for (std::size_t n = 0; n < echo.size(); ++n) buffer[n] += wet * echo[n];
}

void addPingPong(Buffer& left, Buffer& right, double delaySeconds, double feedback, double wet) {
    const std::size_t delay = std::max<std::size_t>(1, samplesFor(delaySeconds));
    const std::size_t dryLength = std::max(left.size(), right.size());
    const std::size_t length = dryLength + echoTail(delay, feedback);
    left.resize(length);
    right.resize(length);
    std::vector<double> eL(length, 0.0), eR(length, 0.0);
    for (std::size_t n = delay; n < length; ++n) {
        const std::size_t m = n - delay;
        const double dryL = m < dryLength ? left[m] : 0.0;
        const double dryR = m < dryLength ? right[m] : 0.0;
        // The first repeat of the left channel lands on the right and vice versa.
        eR[n] = dryL + feedback * eL[m];
        eL[n] = dryR + feedback * eR[m];
    }
    for (std::size_t n = 0; n < length; ++n) {
        left[n] += wet * eL[n];
        right[n] += wet * eR[n];
    }
}

void equaliseLengths(Channels& channels) {
    std::size_t n = 0;
    for (const Buffer& c : channels) n = std::max(n, c.size());
    for (Buffer& c : channels) c.resize(n);
}

}  // namespace sfx
