#pragma once
// The procedural clips the animation library starts with (listed in AnimationLibrary.h).
#include <vector>

#include "engine/anim/AnimationClip.h"

namespace engine {

std::vector<AnimationClip> MakeBuiltinClips();

}  // namespace engine
