#pragma once

#include <functional>
#include <vector>

#include "sfx/Buffer.h"

namespace sfx {

// One note of a sequence; times are in beats so the tempo can change in one place.
struct Note {
    double beat = 0.0;      // start
    double beats = 1.0;     // gate length
    double midi = 60.0;     // pitch
    double velocity = 1.0;  // linear gain
    double pan = 0.0;       // -1 left .. 1 right
    int instrument = 0;
};

// Renders notes through instrument callbacks into a stereo pair. Instruments may ring past the
// gate (releases); the render keeps those tails so a loop can fold them back onto its start.
class Sequencer {
public:
    // Renders one note: frequency in Hz, gate in seconds, velocity; returns mono audio.
    using Instrument = std::function<Buffer(double freqHz, double gateSeconds, double velocity)>;

    explicit Sequencer(double bpm);

    int addInstrument(Instrument instrument);
    void add(const Note& note);
    double secondsPerBeat() const { return 60.0 / bpm_; }
    std::size_t noteCount() const { return notes_.size(); }

    // Left and right channel, equal length, each note placed at its start with equal-power pan.
    Channels render() const;

private:
    double bpm_;
    std::vector<Instrument> instruments_;
    std::vector<Note> notes_;
};

}  // namespace sfx
