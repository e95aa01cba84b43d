/*
 * Builds a small game world that a test can load, steer and step by hand. The constructor
 * registers the types, opens the preferences and attaches the engine systems; LoadStage then fills
 * the scene, and the accessors look their objects up in it by path, so they need a loaded stage.
 * Pointer input is queued and takes effect in the next tick, so the helpers alternate between
 * queueing and ticking. The tick helpers advance time in whole frames of kFrame.
 */
#include "GameTestWorld.h"

#include <stdexcept>

#include "GameTypes.h"
#include "camera/CameraManager.h"
#include "engine/anim/AnimTypes.h"
#include "engine/anim/AnimatorControllerLibrary.h"
#include "engine/anim/AnimatorSystem.h"
#include "engine/audio/AudioClipLibrary.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/AudioTypes.h"
#include "engine/core/GameObject.h"
#include "engine/nav/NavTypes.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Log.h"
#include "engine/render/RegisterRenderTypes.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/SceneLoader.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RegisterUiTypes.h"
#include "flow/InGameManager.h"
#include "player/Joystick.h"
#include "player/PlayerManager.h"
#include "presentation/TutorialManager.h"
#include "services/RemoteSetter.h"

void RegisterAllTypesForTests() {
    // One flag for the whole process, so later worlds skip the registration. It is a plain bool
    // set before the work starts, so the first call must finish before another thread makes one.
    static bool done = false;
    if (done) return;
    done = true;
    engine::RegisterRenderTypes();
    engine::RegisterUiTypes();
    engine::RegisterPhysicsTypes();
    engine::RegisterAudioTypes();
    engine::RegisterAnimTypes();
    engine::RegisterNavTypes();
    RegisterGameTypes();
    // The test stage's character runs a controller of plain states, one per trigger.
    engine::AnimatorControllerLibrary::Get().SetDirectory(GameTestWorld::DataPath("animators"));
    // One short clip for every pre-placed effect source of the test stage.
    std::vector<std::int16_t> samples(8000, 0);
    engine::AudioClipLibrary::Get().Add(std::make_unique<engine::AudioClip>("effect_Button", 1, 8000, std::move(samples)));
}

GameTestWorld::GameTestWorld() {
    engine::log::SetStderr(false);
    RegisterAllTypesForTests();
    prefs.Open(":memory:");
    world.prefs = &prefs;
    // One physics step per frame keeps the press-to-step bookkeeping of the tests simple.
    world.time.fixedDeltaTime = kFrame;
    // The results are dropped: the calls are made so that the systems are in place before a stage
    // loads.
    engine::TweenManager::Of(world);
    engine::PhysicsWorld::Of(world);
    engine::AnimatorSystem::Of(world);
    engine::AudioSystem::Of(world);
    engine::RenderSystem::Of(world);
    world.AddSubsystem<engine::EventSystem>(world);
}

std::string GameTestWorld::DataPath(const std::string& file) { return std::string(GAME_TEST_DATA) + "/" + file; }

bool GameTestWorld::LoadStage(std::vector<std::string>* errors) {
    std::vector<std::string> local;
    // A caller that passes no list still gives the loader somewhere to write; those messages are
    // then discarded.
    std::vector<std::string>& e = errors ? *errors : local;
    return engine::SceneLoader::LoadFile(world, DataPath("StageLoop.json"), e);
}

// Writes only the preference store, so call it before the game reads its progress; the camera
// tests do so between LoadStage and the first tick.
void GameTestWorld::StoreProgress(int slot, int shown) {
    prefs.SetInt("IsItFirstTime", 1);
    prefs.SetInt("CurStage", slot);
    prefs.SetInt("RealCurStage", shown);
}

void GameTestWorld::Tick(int frames) {
    for (int i = 0; i < frames; ++i) world.Tick(kFrame);
}

// Rounds to the nearest frame: 0.25 s gives 15 frames, 0.07 s (4.2 frames) gives 4, and anything
// under half a frame gives none.
void GameTestWorld::TickSeconds(float seconds) { Tick(int(seconds / kFrame + 0.5f)); }

// Tests the condition before each tick and once more after the last, so a condition that already
// holds costs no frame.
bool GameTestWorld::TickUntil(const std::function<bool()>& done, float maxSeconds) {
    const int frames = int(maxSeconds / kFrame + 0.5f);
    for (int i = 0; i < frames; ++i) {
        if (done()) return true;
        world.Tick(kFrame);
    }
    return done();
}

bool GameTestWorld::RunToStart(float maxSeconds) {
    // Every popup counts as seen, so the intro hands over to play.
    cam().m_isTutFinish.fill(true);
    // The instance is tested first because this runs before the first tick, when it may still be
    // null.
    return TickUntil([this] { return InGameManager::uniqueInstance &&
                                      InGameManager::uniqueInstance->m_curGameState == eGameState::Start; },
                     maxSeconds);
}

// The press gets a frame of its own, so the move counts as a drag from that point: by default from
// (270, 300) to (270, 400). The pointer stays down until the caller releases it.
void GameTestWorld::BeginWalk(float pixels) {
    const engine::Vec2 at(270.f, 300.f);
    Press(at);
    Tick();
    Move(at + engine::Vec2(0.f, pixels));
    Tick();
}

// Throws with the path instead of returning null, so a mistyped path is named in the test's
// failure.
engine::GameObject& GameTestWorld::Obj(const std::string& path) {
    engine::GameObject* o = world.scene().Find(path);
    if (!o) throw std::runtime_error("no object " + path);
    return *o;
}

InGameManager& GameTestWorld::game() { return *Obj("/GameManager").GetComponent<InGameManager>(); }
PlayerManager& GameTestWorld::player() { return *Obj("/Player").GetComponent<PlayerManager>(); }
CameraManager& GameTestWorld::cam() { return *Obj("/Main Camera").GetComponent<CameraManager>(); }
Joystick& GameTestWorld::joystick() { return *Obj("/Canvas/Joystick").GetComponent<Joystick>(); }
