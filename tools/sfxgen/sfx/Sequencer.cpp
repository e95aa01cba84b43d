/*
 * Collects notes and turns them into a stereo mix. Instruments must be registered before the notes
 * that use them, because add() checks the index that render() later uses without a check.
 */
#include "sfx/Sequencer.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "sfx/Audio.h"
#include "sfx/Processing.h"

namespace sfx {

Sequencer::Sequencer(double bpm) : bpm_(bpm) {
    if (bpm <= 0.0) throw std::invalid_argument("sequencer: tempo must be positive");
}

int Sequencer::addInstrument(Instrument instrument) {
    instruments_.push_back(std::move(instrument));
    // The position in the list is the number a note stores to pick its instrument.
    return static_cast<int>(instruments_.size()) - 1;
}

void Sequencer::add(const Note& note) {
    if (note.instrument < 0 || note.instrument >= static_cast<int>(instruments_.size()))
        throw std::out_of_range("sequencer: unknown instrument");
    notes_.push_back(note);
}

Channels Sequencer::render() const {
    Channels out(2);
    for (const Note& n : notes_) {
        const Buffer voice =
            instruments_[static_cast<std::size_t>(n.instrument)](midiToHz(n.midi), n.beats * secondsPerBeat(), n.velocity);
        // Maps pan -1..1 to an angle of 0..π/2: centre gives a gain of 0.707 on both sides, and
        // the squared gains sum to 1.
        const double angle = (std::clamp(n.pan, -1.0, 1.0) + 1.0) * kPi / 4.0;
        const std::size_t at = samplesFor(n.beat * secondsPerBeat());
        out[0].mixAt(voice, at, std::cos(angle));
        out[1].mixAt(voice, at, std::sin(angle));
    }
    equaliseLengths(out);
    return out;
}

}  // namespace sfx
