#pragma once
// A world with the engine systems the game needs, a preference store in memory, and helpers to
// load the test stage, drive the pointer and run frames of 1/60 s.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/prefs/PrefsStore.h"

class InGameManager;
class PlayerManager;
class CameraManager;
class Joystick;

class GameTestWorld {
public:
    static constexpr float kFrame = 1.f / 60.f;

    GameTestWorld();

    engine::World world;
    engine::PrefsStore prefs;

    // Loads data/StageLoop.json; false with the loader's messages in `errors`.
    bool LoadStage(std::vector<std::string>* errors = nullptr);
    // A returning player on slot `slot`, shown as stage `shown`.
    void StoreProgress(int slot, int shown);

    void Tick(int frames = 1);
    void TickSeconds(float seconds);
    // Ticks until `done` holds (true) or `maxSeconds` have passed (false).
    bool TickUntil(const std::function<bool()>& done, float maxSeconds);

    // Pointer in screen pixels, origin bottom left; each takes effect at the next Tick.
    void Press(engine::Vec2 p) { world.input.QueueDown(p); }
    void Move(engine::Vec2 p) { world.input.QueueMove(p); }
    void Release() { world.input.QueueUp(); }

    // From the loaded stage until the state is Start (tutorial popups already seen).
    bool RunToStart(float maxSeconds = 5.f);
    // Presses at the joystick's spot and drags it up by `pixels` (a walk straight ahead).
    void BeginWalk(float pixels = 100.f);

    engine::GameObject& Obj(const std::string& path);
    InGameManager& game();
    PlayerManager& player();
    CameraManager& cam();
    Joystick& joystick();

    static std::string DataPath(const std::string& file);
};

// Registers every engine and game type once.
void RegisterAllTypesForTests();
