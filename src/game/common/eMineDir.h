#pragma once
// Direction a mine (or a monster in mine mode) is released along. Up is world +Z, Right is +X;
// None does not move. Direction-marker lists are indexed differently: Right 0, Up 1, Left 2, Down 3.
#include <cstdint>

enum class eMineDir : std::int32_t { Up = 0, Down = 1, Right = 2, Left = 3, None = 4 };
