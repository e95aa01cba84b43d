#pragma once
// Checks the stages of a loaded game scene against the rules a stage must follow for the game
// code to work on it, so a broken stage is caught at load instead of in the middle of a try.
// Each violation is one line naming the stage, the object path and the rule, e.g.
//   Stage03: /Stages/Stage03/Lever/Handle: a lever's renderer needs two materials (it has 1)
// A clean scene gives no lines. Broken stages (missing children, empty lists, null references)
// are reported, never followed.
#include <string>
#include <vector>

namespace engine {
class GameObject;
class World;
}  // namespace engine

class CameraManager;
class ObstacleManager;

class StageValidator {
public:
    // Every violation in the world's game scene; the scene must hold one InGameManager.
    static std::vector<std::string> Validate(engine::World& world);
    // The violations of one stage object; `label` names it in the lines ("Stage03").
    static void ValidateStage(const engine::GameObject& stage, const std::string& label,
                              std::vector<std::string>& out);

    // A scene needs this many stage slots: the endless phase draws slots 11 to 16.
    static constexpr int kMinStages = 16;
    // Every object of a stage stands within this many metres of the origin on each axis (the
    // physics and the camera lose precision far beyond; stages span a few dozen metres).
    static constexpr float kWorldHalfSize = 10000.f;

    // How far beyond a floor's edge the fail-zone rule looks for a fail zone below (metres).
    static constexpr float kEdgeProbe = 0.6f;

    // The screen shapes (width over height) the start-of-play framing is checked on: a 16:9 phone
    // and a tall 19.5:9 one.
    static constexpr float kFramingAspects[] = {9.f / 16.f, 9.f / 19.5f};

private:
    // At the start of play the camera frames the stage (CameraManager::FrameStage): every piece
    // that matters must fit on screen, clear of its edges and of the interface.
    static void ValidateFraming(const CameraManager& cam, const engine::GameObject& stage, int slot,
                                const std::string& label, std::vector<std::string>& out);
    // Every edge the character can walk off must have a fail zone (a Fog trigger) below it, so a
    // fall ends the try at once instead of seconds later at the fall height.
    static void ValidateFailZones(const engine::GameObject& stage, const std::string& label,
                                  std::vector<std::string>& out);
    static void ValidateObstacle(const ObstacleManager& o, const std::string& label, std::vector<std::string>& out);
};
