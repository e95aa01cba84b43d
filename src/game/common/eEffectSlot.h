#pragma once
// The sound manager's row of pre-placed effect sources (SoundManager::m_effectSnd), by slot.
// The clip of each source is scene data; the game scene names them slot_NN_<what> after these.
// Spare (4) and anything past Prison are played by no code.
#include <cstdint>

enum class eEffectSlot : std::int32_t {
    Switch = 0,           // a normal open switch or a close switch is pressed
    FakeSwitch = 1,       // an abnormal (fake) open switch is pressed
    NewChapter = 2,       // the new-chapter jingle of GameReady; plays even while effects are off
    Door = 3,             // a door starts to sink open or to rise shut
    Spare = 4,
    Goal = 5,             // the player reaches the goal portal
    Rewind = 6,           // the rewind playback starts
    RewindClock = 7,      // the rewind clock starts (with RewindClockWarp; this slot's state decides)
    RewindClockWarp = 8,
    Appear = 9,           // the player's pop-in scale-up starts
    Stand = 10,           // a raised stand has finished rising
    PuzzleStand = 11,     // a raised puzzle stand has finished rising
    Lever = 12,           // a lever is pulled
    Prison = 13,          // the prison starts to rise
};
