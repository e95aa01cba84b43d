#pragma once
// Where the camera stands at the start of play so that a stage's pieces (switches, levers, doors,
// enemies, cannons, the goal) and the character are all on screen, clear of the screen's edges
// and of the interface. The camera keeps its rotation (the stick's directions are the screen's):
// only its position moves, sideways and back along its view.
//
// Screen places here are viewport fractions, (0, 0) at the bottom left, (1, 1) at the top right.
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {
class Camera;
}

namespace engine {
class GameObject;
class Scene;
class Transform;
}  // namespace engine

namespace framing {

struct ScreenBox {
    float xMin = 0.f, yMin = 0.f, xMax = 1.f, yMax = 1.f;
    bool Contains(engine::Vec2 p) const { return p.x >= xMin && p.x <= xMax && p.y >= yMin && p.y <= yMax; }
    float Area() const { return std::max(0.f, xMax - xMin) * std::max(0.f, yMax - yMin); }
};

// An interface element that covers part of the screen, and its name for messages.
struct Cover {
    std::string name;
    ScreenBox box;
};

struct View {
    engine::Quat rotation{1.f, 0.f, 0.f, 0.f};
    float fovY = 60.f;   // degrees
    float aspect = 9.f / 16.f;
};

// What `camera` shows on a screen of `aspect`: on a screen taller than the kept shape the
// renderer keeps the view's width and opens the vertical angle, so framing must use that angle.
View ViewOf(const engine::Camera& camera, const engine::Quat& rotation, float aspect);

// One point that must be on screen, and the piece it belongs to.
struct Mark {
    std::string piece;  // object path
    engine::Vec3 point{0.f};
};

struct Result {
    engine::Vec3 position{0.f};
    // How far the camera went back along its view beyond the base position.
    float pullBack = 0.f;
    // False when no position within kMaxPullBack shows every mark clear of the covers.
    bool framed = false;
};

// The camera never goes back further than this beyond its usual place (metres).
inline constexpr float kMaxPullBack = 70.f;
// Marks keep this much of the screen's width from its edges and from a cover.
inline constexpr float kEdgeMargin = 0.04f;

// The interface that is on screen while a stage is played, laid out on a screen of `aspect`
// (width over height): the top bar (retry, stage number, settings), the "MORE GAMES" tile, the
// skip button where it slides in, the ad banner; on the first stage also its hint plate.
std::vector<Cover> PlayCovers(float aspect, bool firstStage);

// Where a point lands on the screen for a camera at `cameraPos`; depth in metres along the view
// (a point behind the camera has depth <= 0).
engine::Vec2 Project(const View& view, const engine::Vec3& cameraPos, const engine::Vec3& point, float* depth = nullptr);

// The nearest camera position to `basePos` (sideways first, then as little pull-back as it takes)
// from which every mark lies inside the screen's margin and outside every cover.
Result Frame(const View& view, const engine::Vec3& basePos, const std::vector<Mark>& marks,
             const std::vector<Cover>& covers);

// The marks of a stage: the corners of the drawn parts of every switch, lever, door, enemy,
// cannon and goal that stands on the stage at its start (what waits hidden is not counted), and
// the spot the character starts on. With `withFloors`, also the corners of the stage's floors
// and walls (static geometry), which the camera shows too where it can.
std::vector<Mark> StageMarks(const engine::GameObject& stage, bool withFloors = false);

// The goal portal of `stage` (its portal transform where it has one), or null.
const engine::Transform* GoalOf(const engine::GameObject& stage);

// Every mark that is off screen, near an edge or under a cover, as "piece: where" lines.
std::vector<std::string> Misplaced(const View& view, const engine::Vec3& cameraPos, const std::vector<Mark>& marks,
                                   const std::vector<Cover>& covers);

}  // namespace framing
