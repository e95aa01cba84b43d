#pragma once
// A one-finger plan: the moves the solver plays and proves, and their written forms.
#include <string>
#include <vector>

#include "engine/core/TypeRegistry.h"

namespace solver {

using engine::Json;

// One press of the finger, or a wait with the finger up. A press lands at the screen's centre,
// pushes the stick one of 16 ways (0 straight up the screen, clockwise) and lets go `hold` frames
// after the push; it may turn the stick once on the way, `turnAt` frames after the push.
struct Move {
    int dir = 0;       // 0..15; -1: a wait of `hold` frames with the finger up
    int hold = 0;      // frames between the push and the release
    int turnAt = -1;   // frames after the push at which the stick turns; -1: no turn
    int turnDir = 0;   // the direction it turns to
    bool wait() const { return dir < 0; }
    bool turns() const { return turnAt >= 0; }
    bool operator==(const Move&) const = default;
};
using Plan = std::vector<Move>;

Json PlanToJson(const Plan& plan);
// Reads a plan written by PlanToJson; false with `error` naming the first bad move.
bool PlanFromJson(const Json& j, Plan& plan, std::string& error);
std::string PlanText(const Plan& plan);

// The moves of a pointer script: its press, push and release triples (a tap without a push, on a
// button, is no move). A push that turns on the way keeps its turn. False with `error` when the
// script is not a list of pointer events.
bool MovesOfScript(const Json& script, Plan& plan, std::string& error);

}  // namespace solver
