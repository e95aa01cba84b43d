#pragma once
// Glow colour of a floor switch.
#include <cstdint>

enum class eSwitchColor : std::int32_t { Blue = 0, Red = 1, Yellow = 2, None = 3 };
