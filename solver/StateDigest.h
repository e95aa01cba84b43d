#pragma once
// The digest of a stage's state, by which the proof merges the states its plans reach. Two
// states merge only where nothing can tell them apart: every object of the stage and of the
// character (active, layer, where it stands and how it is turned), every registered field of every
// component, every body's velocity, the running routines and tweens, the frame's place between two
// physics steps; the character's position is
// kept to a cell of `positionCell` units. Time itself counts whenever something may still be under
// way: on a stage that moves on its own (an enemy's beat, a timed piece), and whenever a routine or
// a tween runs beyond those of the stage at rest (a door's delay, a closing gate).
#include <cstddef>
#include <cstdint>

namespace solver {

struct DigestRule {
    float positionCell = 0.05f;     // world units of the character's position
    bool timed = false;             // the stage changes with no input
    std::size_t restRoutines = 0;   // routines running while the stage is at rest
    int restTweens = 0;             // tweens running while the stage is at rest
};

std::uint64_t StateDigest(const DigestRule& rule);

// The rule for the stage in play, which must accept input: after `frames` frames with no input,
// what runs at rest, and whether the stage still changes over `frames` more (the stage is ticked
// through them).
DigestRule LearnDigestRule(class HeadlessStage& stage, float positionCell, int frames = 90);
// The same, learnt in a forked copy: `stage` stays as it is. False when the copy failed.
bool LearnDigestRuleOnCopy(class HeadlessStage& stage, float positionCell, DigestRule& rule);

}  // namespace solver
