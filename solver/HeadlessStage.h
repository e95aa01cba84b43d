#pragma once
// One stage of the game scene in one headless world, driven frame by frame the way a finger
// would: the pointer events it feeds are recorded as a script that replays the same play from a
// fresh start. The game keeps its live objects in static fields, so a process holds one stage.
#include <cstdint>
#include <memory>
#include <string>

#include "EngineSetup.h"
#include "Moves.h"
#include "Options.h"
#include "engine/core/World.h"
#include "engine/prefs/PrefsStore.h"

namespace solver {

enum Result : std::int32_t { kIdle = 0, kClear = 1, kDead = 2, kStuck = 3, kBroken = 4 };

// Where the finger lands for a walk and how far it pushes (pixels of the 540 x 960 screen).
constexpr double kPressX = 0.5, kPressY = 0.6;
constexpr double kPushPixels = 65.0;
// Frames between the press and the push: the stick centres under the finger first.
constexpr int kPushDelay = 2;
// Frames the character must stand still after a move before the next one starts.
constexpr int kSettleFrames = 3;
// A move that has not settled this long after its release is given up.
constexpr int kSettleLimit = 900;

struct Point { double x = 0, y = 0; };  // script units: 0..1 across, 0..1 down the screen
// The push of direction `dir` (rounded as a script writes it).
Point Push(int dir);

class HeadlessStage {
public:
    engine::PrefsStore prefs;
    std::unique_ptr<engine::World> world;
    std::unique_ptr<app::Platform> platform;
    float dt = 1.f / 60.f;
    Json events = Json::array();
    int rewinds = 0;

    std::uint64_t frame() const { return world->time.frameCount; }
    void Queue(const char* type, double x, double y, bool hasPos = true);
    void Tick();
    // A tap (press, two frames, release) at `at`.
    void Tap(Point at);

    static bool AcceptsInput();
    static bool Cleared();
    static bool Lost();

    // The finger's part of a press, frame by frame: down at the centre, the push, a turn.
    void Press() { Queue("down", kPressX, kPressY); }
    void PushTo(int dir) { const Point p = Push(dir); Queue("move", p.x, p.y); }
    void Release() { Queue("up", 0, 0, false); }
    // After a release: ticks until the character stands still and accepts input again, or the
    // stage is cleared or lost.
    Result Settle();

private:
    bool wasRewinding_ = false;
};

// The stage of `slot` brought to its first input, as a returning player finds it: a tutorial
// card or the new-chapter board that holds the start is closed with its own OK button, found in
// the scene. Null with `error` set when the slot is no stage or never accepts input.
std::unique_ptr<HeadlessStage> OpenStage(int slot, const app::Options& options, const app::Paths& paths,
                                         std::string& error);

// Plays one move from a state that accepts input; ends once the character stands still and
// accepts input again, or the stage is cleared or lost.
Result RunMove(HeadlessStage& stage, const Move& m);
// Plays moves in order; stops at the first that does not end idle. `moveRewinds` gets the
// rewinds each move started.
Result RunMoves(HeadlessStage& stage, const Plan& moves, std::vector<int>* moveRewinds = nullptr);

}  // namespace solver
