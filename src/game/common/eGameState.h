#pragma once
// State of the stage cycle; every moving part of the game acts only in Start.
#include <cstdint>

enum class eGameState : std::int32_t { Ready = 0, Start = 1, Clear = 2, End = 3, None = 4 };
