#pragma once
// The game's colours; main.cpp describes how they are used.
#include "art/Rgba.h"

namespace art::palette {

// Interface
constexpr Rgba cream = Rgba::hex(0xFFF8EC);       // warm off-white faces of buttons and panels
constexpr Rgba creamShade = Rgba::hex(0xEEDFC4);  // their lower half and lips
constexpr Rgba ink = Rgba::hex(0x2A3350);         // outlines, lettering shadows, hands of the clock
constexpr Rgba slate = Rgba::hex(0x4E5A74);       // icons on light faces
constexpr Rgba shadow = Rgba::hex(0x1A1F33, 0.35f);
// The rewind
constexpr Rgba teal = Rgba::hex(0x2EC4B6);
constexpr Rgba tealLight = Rgba::hex(0x8AF3E6);
constexpr Rgba tealDark = Rgba::hex(0x168A86);
// Highlights and rewards
constexpr Rgba gold = Rgba::hex(0xFFC23D);
constexpr Rgba goldLight = Rgba::hex(0xFFE48F);
constexpr Rgba goldDark = Rgba::hex(0xD98A06);
// Failure and closing
constexpr Rgba coral = Rgba::hex(0xFF6B6B);
constexpr Rgba coralDark = Rgba::hex(0xC9434F);
constexpr Rgba plum = Rgba::hex(0x4B2E58);
constexpr Rgba plumDark = Rgba::hex(0x311C3D);
// Switched off
constexpr Rgba offGrey = Rgba::hex(0xD4CEC4);
constexpr Rgba offGreyDark = Rgba::hex(0x9A9389);
// Character
constexpr Rgba body = Rgba::hex(0xFDF7EA);
constexpr Rgba eye = Rgba::hex(0x211B2E);
constexpr Rgba blush = Rgba::hex(0xFF9E9E);
constexpr Rgba portal = Rgba::hex(0x8C59F2);
constexpr Rgba white = Rgba::hex(0xFFFFFF);

}  // namespace art::palette
