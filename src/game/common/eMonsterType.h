#pragma once
// Mode of golems, monsters and mines.
#include <cstdint>

enum class eMonsterType : std::int32_t { Patrol = 0, Follow = 1, Mine = 2, None = 3 };
