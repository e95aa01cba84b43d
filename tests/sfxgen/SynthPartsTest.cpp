// The synthesis building blocks: each one's contract, checked on small signals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>

#include "WavCheck.h"
#include "sfx/Audio.h"
#include "sfx/Biquad.h"
#include "sfx/Envelope.h"
#include "sfx/Oscillator.h"
#include "sfx/Processing.h"
#include "sfx/Rng.h"
#include "sfx/Sequencer.h"
#include "sfx/WavWriter.h"

using namespace sfx;

namespace {

// The lambda ignores the time and index it is handed: pitch comes from the oscillator's own
// running phase, so one oscillator must serve the whole buffer.
Buffer sine(double freq, double seconds) {
    Oscillator osc(Wave::Sine);
    return Buffer::generate(seconds, [&](double, std::size_t) { return osc.next(freq); });
}

// Steady-state gain of a filter for a sine probe, in dB (the first 0.1 s is left to settle).
double filterGainDb(Biquad::Type type, double cutoff, double q, double probe) {
    Biquad f(type, cutoff, q);
    const Buffer in = sine(probe, 0.5);
    double peakIn = 0.0, peakOut = 0.0;
    for (std::size_t i = 0; i < in.size(); ++i) {
        const double y = f.process(in[i]);
        // The filter has already processed the sample by this point, so its state advances through
        // the settling time while the transient stays out of both peaks.
        if (i < samplesFor(0.1)) continue;
        peakIn = std::max(peakIn, std::fabs(in[i]));
        peakOut = std::max(peakOut, std::fabs(y));
    }
    // Dividing by the measured input peak, not an assumed 1.0, cancels what sampling misses of the
    // crest at high probe frequencies.
    return gainToDb(peakOut / peakIn);
}

// Counts one per cycle. A sample of exactly zero belongs to the positive side, and a signal that
// starts at zero gets no count for its first rise.
int risingZeroCrossings(const Buffer& b) {
    int n = 0;
    for (std::size_t i = 1; i < b.size(); ++i)
        if (b[i - 1] < 0.0 && b[i] >= 0.0) ++n;
    return n;
}

}  // namespace

TEST(Rng, SameSeedSameStreamAndNamesSeedApart) {
    Rng a(7), b(7), c(8);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        const std::uint32_t x = a.nextU32();
        EXPECT_EQ(x, b.nextU32());
        // One differing draw in 100 is enough, since separate streams may agree now and then. The
        // compound assignment does not short-circuit, so c is drawn on every pass and stays in
        // step with a.
        differs |= x != c.nextU32();
    }
    EXPECT_TRUE(differs);
    EXPECT_NE(Rng::forName("Door_Open").nextU32(), Rng::forName("Door_Close").nextU32());
    EXPECT_EQ(Rng::forName("Canon").nextU32(), Rng::forName("Canon").nextU32());
}

TEST(Rng, UniformStaysInRangeAndIsCentred) {
    Rng r(0);  // a zero seed must not lock the generator at zero
    double sum = 0.0, lo = 1.0, hi = 0.0;
    const int n = 100000;
    for (int i = 0; i < n; ++i) {
        const double u = r.uniform();
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
        sum += u;
        lo = std::min(lo, u);
        hi = std::max(hi, u);
    }
    // The mean of 100000 uniform draws has a standard deviation near 0.0009, so 0.01 is a wide
    // margin; about 100 draws should fall within 0.001 of each end.
    EXPECT_NEAR(sum / n, 0.5, 0.01);
    EXPECT_LT(lo, 0.001);
    EXPECT_GT(hi, 0.999);
}

TEST(Envelope, AdsrPassesThroughItsCorners) {
    const Envelope e = Envelope::adsr(0.1, 0.2, 0.5, 0.3);
    // The gate is how long the note is held. Release time counts from it, so this note ends at 1.0
    // + 0.3.
    const double gate = 1.0;
    EXPECT_DOUBLE_EQ(e.at(0.0, gate), 0.0);
    EXPECT_NEAR(e.at(0.05, gate), 0.5, 1e-9);  // halfway up the linear attack
    EXPECT_NEAR(e.at(0.1, gate), 1.0, 1e-9);
    EXPECT_NEAR(e.at(0.1 + 0.2, gate), 0.5, 0.5 * 0.02 + 1e-9);  // within 2 % after the decay time
    // Four decay times after the peak, the remainder of the decay must have shrunk below a
    // millionth.
    EXPECT_NEAR(e.at(0.9, gate), 0.5, 1e-6);
    EXPECT_NEAR(e.at(gate + 0.15, gate), 0.25, 1e-3);  // half-way through the cosine release
    EXPECT_DOUBLE_EQ(e.at(gate + 0.3, gate), 0.0);
    EXPECT_DOUBLE_EQ(e.end(gate), gate + 0.3);
}

TEST(Envelope, EveryShapeIsContinuousBoundedAndEndsAtZero) {
    struct Case {
        const char* what;
        Envelope env;
        double gate;
    };
    // An early gate makes the release start from whatever level was reached: 0.05 s into a 0.2 s
    // linear attack that is 0.25, not the sustain level.
    const Case cases[] = {
        {"released mid-attack", Envelope::adsr(0.2, 0.1, 0.7, 0.1), 0.05},
        {"released mid-decay", Envelope::adsr(0.01, 0.5, 0.2, 0.2), 0.1},
        {"full sustain", Envelope::adsr(0.005, 0.1, 1.0, 0.05), 0.2},
        {"percussive", Envelope::percussive(0.002, 0.05, 0.3), 0.0},
        {"percussive, taper longer than the note", Envelope::percussive(0.001, 0.1, 0.01, 0.5), 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const double end = c.env.end(c.gate);
        double prev = c.env.at(0.0, c.gate);
        EXPECT_EQ(prev, 0.0);
        double maxStep = 0.0;
        // Sample 0 is already in prev, and the end sample is included so that the last step down
        // to zero is measured too.
        for (std::size_t i = 1; i <= samplesFor(end); ++i) {
            const double v = c.env.at(secondsFor(i), c.gate);
            ASSERT_GE(v, 0.0);
            ASSERT_LE(v, 1.0);
            maxStep = std::max(maxStep, std::fabs(v - prev));
            prev = v;
        }
        // Exact zero matters here: any remainder would become a step where the note is cut off.
        EXPECT_EQ(c.env.at(end, c.gate), 0.0);
        EXPECT_EQ(c.env.at(end + 1.0, c.gate), 0.0);
        // No sample-to-sample jump bigger than the steepest attack ramp allows: no clicks.
        EXPECT_LT(maxStep, 0.05);
    }
}

TEST(Biquad, PassesAndStopsTheRightBands) {
    using T = Biquad::Type;
    struct Case {
        T type;
        double cutoff, probe, minDb, maxDb;
    };
    // A two-pole low or high pass falls about 40 dB per decade, so a probe ten times off the
    // cutoff must lose at least 35. The band pass has one pole per side and loses roughly 15 dB at
    // eight times its centre, hence the looser -12.
    const Case cases[] = {
        {T::LowPass, 1000.0, 100.0, -0.5, 0.5},
        {T::LowPass, 1000.0, 10000.0, -200.0, -35.0},
        {T::HighPass, 1000.0, 10000.0, -0.5, 0.5},
        {T::HighPass, 1000.0, 100.0, -200.0, -35.0},
        {T::BandPass, 1000.0, 1000.0, -0.5, 0.5},
        {T::BandPass, 1000.0, 8000.0, -200.0, -12.0},
        {T::LowPass, 1e6, 100.0, -0.5, 0.5},  // cutoff above Nyquist is clamped, still stable
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.type) << " fc " << c.cutoff << " probe " << c.probe);
        // A q of 0.7071 gives a flat pass band with no resonant bump, which is what lets the pass
        // cases demand half a dB.
        const double db = filterGainDb(c.type, c.cutoff, 0.7071, c.probe);
        EXPECT_GE(db, c.minDb);
        EXPECT_LE(db, c.maxDb);
    }
}

TEST(Oscillator, EveryWaveHasItsPitchAndStaysInRange) {
    for (Wave w : {Wave::Sine, Wave::Triangle, Wave::Saw, Wave::Square}) {
        SCOPED_TRACE(static_cast<int>(w));
        Oscillator osc(w, 0.1);
        const Buffer b = Buffer::generate(1.0, [&](double, std::size_t) { return osc.next(441.0); });
        // One second at 441 Hz holds 441 cycles of 100 samples; the tolerance of one covers a
        // cycle cut by the buffer's edge.
        EXPECT_NEAR(risingZeroCrossings(b), 441, 1);
        EXPECT_LE(b.peak(), 1.2);  // band-limited edges overshoot a little, never far
        EXPECT_GT(b.peak(), 0.9);
    }
}

TEST(Oscillator, SineMatchesTheTrueSineAndGlidesWithoutJumps) {
    Oscillator osc(Wave::Sine);
    double maxErr = 0.0;
    for (std::size_t i = 0; i < 44100; ++i) {
        // The reference phase is computed afresh from i, so any drift in the oscillator's
        // accumulated phase shows up as a growing error.
        const double expected = std::sin(kTwoPi * 1000.0 * static_cast<double>(i) / kSampleRate);
        maxErr = std::max(maxErr, std::fabs(osc.next(1000.0) - expected));
    }
    EXPECT_LT(maxErr, 1e-5);  // far below one 16-bit step (3e-5)

    // Changing frequency every sample keeps the waveform continuous (phase is accumulated).
    Oscillator glide(Wave::Sine);
    double prev = glide.next(100.0), maxStep = 0.0;
    for (std::size_t i = 1; i < 44100; ++i) {
        const double f = 100.0 + 3000.0 * static_cast<double>(i) / 44100.0;
        const double v = glide.next(f);
        maxStep = std::max(maxStep, std::fabs(v - prev));
        prev = v;
    }
    // A sine at f moves at most 2 pi f / rate per sample, about 0.44 at 3100 Hz. Computing phase
    // as f times t would sweep at up to 6100 Hz here, step by about 0.87 and fail.
    EXPECT_LT(maxStep, kTwoPi * 3100.0 / kSampleRate + 1e-3);
}

TEST(Processing, FoldLoopWrapsTheTailOntoTheStart) {
    Buffer b(10);
    // Each value is its index plus one, so a folded sum tells which samples went into it.
    for (std::size_t i = 0; i < 10; ++i) b[i] = static_cast<double>(i + 1);  // 1..10
    foldLoop(b, 4);
    ASSERT_EQ(b.size(), 4u);
    // position 0 collects samples 0, 4, 8; position 1 collects 1, 5, 9; 2: 2, 6; 3: 3, 7.
    EXPECT_DOUBLE_EQ(b[0], 1 + 5 + 9);
    EXPECT_DOUBLE_EQ(b[1], 2 + 6 + 10);
    EXPECT_DOUBLE_EQ(b[2], 3 + 7);
    EXPECT_DOUBLE_EQ(b[3], 4 + 8);

    Buffer shortOne(2);
    shortOne[0] = 1.0;
    foldLoop(shortOne, 5);
    EXPECT_EQ(shortOne.size(), 5u);  // a clip shorter than its loop is padded with silence
    EXPECT_DOUBLE_EQ(shortOne[0], 1.0);
}

TEST(Processing, EchoRepeatsDecayAndPingPongAlternatesSides) {
    const std::size_t d = samplesFor(0.01);
    Buffer mono(1);
    mono[0] = 1.0;
    // The first repeat has the gain 0.8 and each later one is halved: 0.8, 0.4, 0.2. The
    // one-sample buffer has to grow before those positions exist.
    addEcho(mono, 0.01, 0.5, 0.8);
    EXPECT_DOUBLE_EQ(mono[0], 1.0);
    EXPECT_DOUBLE_EQ(mono[d], 0.8);
    EXPECT_DOUBLE_EQ(mono[2 * d], 0.4);
    EXPECT_DOUBLE_EQ(mono[3 * d], 0.2);
    EXPECT_DOUBLE_EQ(mono[d + 1], 0.0);
    EXPECT_LT(std::fabs(mono[mono.size() - 1]), 1e-4);  // grown until the echo has died away

    Buffer left(1), right(1);
    left[0] = 1.0;
    // Only the left side has input, so the repeats 1.0, 0.5, 0.25 land right, left, right, and the
    // opposite side stays at zero each time.
    addPingPong(left, right, 0.01, 0.5, 1.0);
    EXPECT_EQ(left.size(), right.size());
    EXPECT_DOUBLE_EQ(right[d], 1.0);  // first repeat on the other side
    EXPECT_DOUBLE_EQ(left[d], 0.0);
    EXPECT_DOUBLE_EQ(left[2 * d], 0.5);
    EXPECT_DOUBLE_EQ(right[2 * d], 0.0);
    EXPECT_DOUBLE_EQ(right[3 * d], 0.25);
}

TEST(Processing, NormaliseUsesTheLoudestChannelAndLeavesSilenceAlone) {
    Channels ch(2, Buffer(3));
    ch[0][1] = 0.2;
    // The loudest sample is negative, so the peak must be taken by magnitude and the sign must
    // survive the gain.
    ch[1][2] = -0.5;
    normalisePeak(ch, -6.0);
    EXPECT_NEAR(ch[1][2], -dbToGain(-6.0), 1e-12);
    EXPECT_NEAR(ch[0][1], 0.2 / 0.5 * dbToGain(-6.0), 1e-12);  // same gain for both channels

    // No gain can lift a peak of zero to the target, so silence has to come back unchanged.
    Channels silent(1, Buffer(4));
    normalisePeak(silent, -3.0);
    EXPECT_EQ(silent[0].peak(), 0.0);
}

TEST(Buffer, FadesReachSilenceAtTheEdgesAndMixGrows) {
    Buffer b(1000);
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = 1.0;
    // Each fade covers about 88 of the 1000 samples, which leaves the middle at full level.
    b.fadeIn(0.002).fadeOut(0.002);
    EXPECT_DOUBLE_EQ(b[0], 0.0);
    EXPECT_DOUBLE_EQ(b[999], 0.0);
    EXPECT_DOUBLE_EQ(b[500], 1.0);

    Buffer a(2), c(3);
    c[0] = c[1] = c[2] = 1.0;
    // Three samples placed at offset 1 need a length of 4, so the two-sample target grows; its
    // last value is 1.0 times the gain 0.5.
    a.mixAt(c, 1, 0.5);
    ASSERT_EQ(a.size(), 4u);
    EXPECT_DOUBLE_EQ(a[0], 0.0);
    EXPECT_DOUBLE_EQ(a[3], 0.5);
}

TEST(WavWriter, EncodesAStrictHeaderAndQuantisesWithClamping) {
    Channels ch(2, Buffer(3));
    ch[0][0] = 0.0;
    ch[1][0] = 1.0;
    ch[0][1] = -1.0;
    ch[1][1] = 0.5;
    ch[0][2] = 2.0;   // out of range: clamped, not wrapped
    ch[1][2] = -2.0;
    const WavCheck w = WavCheck::parse(WavWriter::encode(ch));
    ASSERT_TRUE(w.ok) << w.error;
    EXPECT_EQ(w.channels, 2);
    EXPECT_EQ(w.sampleRate, 44100);
    EXPECT_EQ(w.bitsPerSample, 16);
    ASSERT_EQ(w.samples[0].size(), 3u);
    // Full scale is 32767 both ways, so -1.0 gives -32767 and not -32768. Below, 0.5 scales to
    // 16383.5 and must round up to 16384; truncation would fail.
    EXPECT_EQ(w.samples[0], (std::vector<std::int16_t>{0, -32767, 32767}));
    EXPECT_EQ(w.samples[1], (std::vector<std::int16_t>{32767, 16384, -32767}));

    // Interleaved frames need one sample from every channel, so unequal lengths and an empty
    // channel list are both refused.
    Channels ragged{Buffer(2), Buffer(3)};
    EXPECT_THROW(WavWriter::encode(ragged), std::runtime_error);
    EXPECT_THROW(WavWriter::encode(Channels{}), std::runtime_error);
}

TEST(Sequencer, PlacesNotesOnTheBeatAndPansThem) {
    Sequencer seq(120.0);  // half a second per beat
    // The instrument returns a single sample holding the velocity, so each note leaves one spike
    // that shows its exact start and its gain per side.
    const int click = seq.addInstrument([](double, double, double velocity) {
        Buffer b(1);
        b[0] = velocity;
        return b;
    });
    seq.add({1.0, 1.0, 69.0, 0.8, -1.0, click});  // hard left
    seq.add({2.0, 1.0, 69.0, 0.6, 0.0, click});   // centre
    const Channels out = seq.render();
    ASSERT_EQ(out.size(), 2u);
    ASSERT_EQ(out[0].size(), out[1].size());
    // Beats count from zero: beat 1 at 120 per minute starts at 0.5 s, beat 2 at 1.0 s.
    const std::size_t beat1 = samplesFor(0.5), beat2 = samplesFor(1.0);
    EXPECT_NEAR(out[0][beat1], 0.8, 1e-12);
    EXPECT_NEAR(out[1][beat1], 0.0, 1e-12);
    EXPECT_NEAR(out[0][beat2], 0.6 * std::sqrt(0.5), 1e-12);  // equal power in the centre
    EXPECT_NEAR(out[1][beat2], 0.6 * std::sqrt(0.5), 1e-12);

    // An unknown instrument index is rejected when the note is added, before any rendering.
    EXPECT_THROW(seq.add({0.0, 1.0, 60.0, 1.0, 0.0, 5}), std::out_of_range);
    EXPECT_THROW(Sequencer(0.0), std::invalid_argument);
}
