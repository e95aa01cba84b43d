#pragma once
// One-off sound effects; the value is also the index of the clip in the sound manager's table.
#include <cstdint>

enum class eEffect : std::int32_t {
    Button = 0,
    NewChapter = 1,
    Door_Open = 2,
    Door_Close = 3,
    Canon = 4,
    Exit = 5,
    skill2 = 6,
    Clock = 7,
    WithClock = 8,
    PlayerDie = 9,
    PlayerAppear = 10,
    Fail = 11,
    StandAppear1 = 12,
    StandAppear2 = 13,
    StandAppear2With = 14,
    Lever = 15,
    SwitchFake = 16,
    None = 17,
};
