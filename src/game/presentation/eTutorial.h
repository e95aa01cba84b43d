#pragma once
// The one-time tutorial popups; the value is the popup's index under the popup root.
#include <cstdint>

enum class eTutorial : std::int32_t {
    HowToPlay = 0,
    Lever = 1,
    Prison = 2,
    BlueButton = 3,
    Mine = 4,
    Canon = 5,
    PrisonTrap = 6,
    Golem = 7,
    Monster = 8,
    None = 9,
};
