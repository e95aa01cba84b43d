#pragma once
// Every animation clip of the game by name. The built-in procedural clips are there from the
// first use:
//
//   Character clips animate parts of a character rig, never the character object itself (its
//   position, rotation and scale belong to the game's movement and tweens):
//     "Body"                   the visible body; pivot at the feet, rest pose local (0, 0, 0),
//                              no rotation, scale 1
//     "LeftFoot", "RightFoot"  rest at local y 0, z 0 (x is left to the rig)
//     "LeftHand", "RightHand"  rest at local z 0 (x and y are left to the rig)
//   Missing parts are skipped.
//     "CharacterIdle"   2 s, loops: the body breathes (a slow scale pulse)
//     "CharacterWalk"   0.5 s, loops, two steps: the body bobs and sways, feet and hands swing
//     "CharacterPopIn"  0.35 s: the body scales 0 -> 1.2 -> 0.95 -> 1
//     "CharacterDeath"  0.6 s: the body squashes, then tips over forward and sinks
//
//   Panel clips animate the animated object itself:
//     "PanelOn"   0.25 s: scale 0.8 -> 1, "CanvasGroup.alpha" 0 -> 1; event "SettingOn" at the end
//     "PanelOff"  0.25 s: the reverse; event "SettingOff" at the end (a receiver may hide the panel)
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationClip.h"

namespace engine {

class AnimationLibrary {
public:
    static AnimationLibrary& Get();

    // Adds or replaces by name; a replaced clip keeps its address, so states holding it follow.
    AnimationClip& Add(AnimationClip clip);
    const AnimationClip* Find(std::string_view name) const;
    std::vector<std::string> Names() const;

private:
    AnimationLibrary();
    std::map<std::string, std::unique_ptr<AnimationClip>, std::less<>> clips_;
};

}  // namespace engine
