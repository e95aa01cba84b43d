#pragma once

#include <cmath>
#include <cstddef>

// Format constants shared by every clip the generator writes.
namespace sfx {

inline constexpr int kSampleRate = 44100;
inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kTwoPi = 2.0 * kPi;

inline std::size_t samplesFor(double seconds) {
    return seconds <= 0.0 ? 0 : static_cast<std::size_t>(std::lround(seconds * kSampleRate));
}

inline double secondsFor(std::size_t samples) {
    return static_cast<double>(samples) / kSampleRate;
}

inline double dbToGain(double db) { return std::pow(10.0, db / 20.0); }

inline double gainToDb(double gain) { return 20.0 * std::log10(gain); }

// Equal-tempered pitch, A4 (midi 69) = 440 Hz.
inline double midiToHz(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

}  // namespace sfx
