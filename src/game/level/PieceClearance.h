#pragma once
// What a stage piece does to the character it rises into. Physics alone would lift the character
// onto whatever rises under it (a block or a door tops out above the walls around it) or push it
// through a cage's bars, so the piece clears the character first, in the same frame it moves:
//
// - a block or door rising into the character pushes it sideways out of the piece's footprint, to
//   free floor at the character's own height (no wall, no other piece there, floor under it): the
//   way toward the switch or lever that raised the piece first (a piece shuts the character in
//   with what it set off, as a stage's puzzle expects), else the shortest; with no way out the
//   character is trapped;
// - a cage's bars rising into a character whose centre is inside the ring's outer edge push it
//   into the cage; one standing outside the ring is pushed out, or in when outside has no floor;
//   a character that was inside the ring when the cage began to rise is held in from the start
//   of the rise (the bars count as full height), so it cannot run out under the rising bars;
// - a top the character could step onto anyway (within kStepHeight of its feet, like a bridge
//   coming up flush with the floor) is left to carry it.
#include <vector>

#include "engine/core/Math.h"

namespace engine {
class BoxCollider;
class Transform;
}  // namespace engine

namespace piece_clearance {

// A rising top this close above the feet is stood on rather than pushed away from.
constexpr float kStepHeight = 0.3f;
// How far beyond the piece's face the character is put.
constexpr float kGap = 0.05f;
// How far below the feet the floor of a landing place may lie.
constexpr float kFloorDrop = 1.f;

enum class Outcome {
    Untouched,  // the piece does not reach into the character
    Pushed,     // the character was moved off the piece
    Trapped,    // the piece reaches into it and no way out ends on free floor
};

struct Piece {
    std::vector<engine::BoxCollider*> boxes;  // its solid box colliders
    // A cage: its bars push toward the ring's inside, and `ring` is the transform whose position
    // is the cage's centre and whose turn its sides follow.
    const engine::Transform* ring = nullptr;
    // The switch or lever that raised it (a block or door is pushed off toward its side).
    const engine::Transform* driver = nullptr;
};

// The solid, enabled box colliders of `root` and its children.
std::vector<engine::BoxCollider*> SolidBoxes(engine::Transform& root);

// The centre of `body` is inside the outer edge of the cage `piece`'s ring.
bool InsideRing(const Piece& piece, const engine::BoxCollider& body);

// Moves `character` (its body box `body`) off `piece` as the rule above says; `heldInRing`: the
// character was inside the cage's ring when it began to rise.
Outcome ClearCharacter(const Piece& piece, engine::Transform& character, const engine::BoxCollider& body,
                       bool heldInRing = false);

}  // namespace piece_clearance
