#pragma once

#include <string_view>

#include "sfx/Buffer.h"

// The game's sounds, one function per clip. Each returns the raw mix; the generator adds edge
// fades and peak normalisation. Every random choice uses a generator seeded by `seed`, so a
// recipe called twice with the same seed gives the same samples.
namespace sfx::recipe {

// Shared pieces used by both the one-off clips and the effect-source clips.
Buffer doorGrind(std::string_view seed, double seconds, double direction);  // -1 sinking, +1 rising
Buffer clockTicks(std::string_view seed, double seconds, double firstGap, double lastGap);
Buffer timeWarp(std::string_view seed, double seconds);
Buffer chapterJingle(std::string_view seed);
Buffer pop(std::string_view seed, double lowHz, double highHz);
Buffer ratchetLever(std::string_view seed);
Buffer wrongSwitch(std::string_view seed);
Buffer stoneSettle(std::string_view seed, double weight);

// One-off clips, by their effect name.
Buffer button();
Buffer newChapter();
Buffer doorOpen();
Buffer doorClose();
Buffer cannon();
Buffer exitPortal();
Buffer skill();
Buffer clock();
Buffer withClock();
Buffer playerDie();
Buffer playerAppear();
Buffer fail();
Buffer standAppear1();
Buffer standAppear2();
Buffer standAppear2With();
Buffer lever();
Buffer switchFake();
Buffer none();

// Clips of the pre-placed effect sources, by what plays them.
Buffer switchPress();
Buffer switchAbnormal();
Buffer chapterAnnouncement();
Buffer door();
Buffer spare();
Buffer goal();
Buffer rewind();
Buffer rewindClock();
Buffer rewindClockWarp();
Buffer appear();
Buffer standRisen();
Buffer puzzleStandRisen();
Buffer leverPull();
Buffer prisonRise();

// The calm background loop: stereo, exactly `musicLoopSeconds()` long, its end running into its start.
Channels music();
double musicLoopSeconds();

}  // namespace sfx::recipe
