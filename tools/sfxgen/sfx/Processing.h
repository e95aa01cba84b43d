#pragma once

#include <cstddef>

#include "sfx/Buffer.h"

// Whole-clip processing steps applied after the voices are mixed.
namespace sfx {

// Scales every channel by one gain so the loudest sample sits at `peakDb` dBFS.
// Silent input is left untouched.
void normalisePeak(Channels& channels, double peakDb);

// Folds everything past `loopSamples` back onto the start and cuts the clip there. Tails of
// notes and echoes that ring over the loop end then continue seamlessly at the loop start.
void foldLoop(Buffer& buffer, std::size_t loopSamples);

// Feedback delay: adds `wet` times the repeating echo, growing the buffer until the echo has
// died below -80 dB. The dry signal is kept.
void addEcho(Buffer& buffer, double delaySeconds, double feedback, double wet);

// Stereo echo that bounces between the channels: left feeds the right repeat and back.
void addPingPong(Buffer& left, Buffer& right, double delaySeconds, double feedback, double wet);

// Pads the shorter channel with silence so all channels have the same length.
void equaliseLengths(Channels& channels);

}  // namespace sfx
