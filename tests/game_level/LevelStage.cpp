/*
 * Builds a fresh world for a test and gives it short ways to add objects, let time pass and read
 * the outcome. SetUp wires the managers, effect slots, camera and player by hand, and the Make and
 * Add helpers then put level objects into the same scene. Nothing moves on between calls: time
 * passes in Step, which Touch and Leave also call after placing the player. The queries at the end
 * read the audio slots and the camera's tweens, so a test steps first and asks afterwards.
 */
#include "LevelStage.h"

#include <cmath>

#include "camera/CameraManager.h"
#include "engine/core/Layers.h"
#include "engine/tween/Tween.h"
#include "flow/InGameManager.h"
#include "presentation/SoundManager.h"
#include "sdk/Haptics.h"
#include "services/RemoteSetter.h"

using engine::Vec3;

void LevelStage::SetUp() {
    // Long enough to still be sounding at the end of any test.
    clip_ = std::make_unique<engine::AudioClip>("test_tone", 1, 8000, std::vector<std::int16_t>(8000 * 30, 1000));
    glowMtrl_.SetColor("_EmissionColor", engine::Color(0.1f, 0.2f, 0.3f, 0.f));
    gemMtrl_.SetName("gem_lit");

    engine::Scene& scene = world.scene();
    // The flow manager stays on an inactive object: the tests use only its instance and flags.
    engine::GameObject& flow = scene.CreateObject("GameManager");
    flow.SetActive(false);
    game = flow.AddComponent<InGameManager>();
    // Set by hand, so that code looking the manager up through uniqueInstance finds this one.
    InGameManager::uniqueInstance = game;

    engine::GameObject& soundObj = scene.CreateObject("SoundManager");
    sound = soundObj.AddComponent<SoundManager>();
    for (int i = 0; i < kSlotCount; ++i) {
        engine::GameObject& s = scene.CreateObject("Slot" + std::to_string(i), &soundObj.transform());
        auto* src = s.AddComponent<engine::AudioSource>();
        // A slot has to be silent until game code plays it, or SlotPlaying would prove nothing.
        src->playOnAwake = false;
        src->clip = clip_.get();
        slots.push_back(src);
    }
    // Same order as slots, so a slot number in a test is also the index in m_effectSnd.
    sound->m_effectSnd = slots;

    engine::GameObject& cam = scene.CreateObject("Main Camera");
    camera = cam.AddComponent<CameraManager>();

    player = &scene.CreateObject("Player");
    player->SetLayer(engine::LayerFromName("Player"));
    player->AddComponent<engine::BoxCollider>();
    auto* body = player->AddComponent<engine::Rigidbody>();
    body->isKinematic = true;
    body->useGravity = false;
    // Needs the player to exist, and runs three frames before the test body starts.
    Leave();
}

engine::GameObject& LevelStage::Make(const std::string& name, Vec3 localPos, engine::GameObject* parent) {
    engine::GameObject& o = world.scene().CreateObject(name, parent ? &parent->transform() : nullptr);
    o.transform().SetLocalPosition(localPos);
    return o;
}

ObstacleManager& LevelStage::AddObstacle(const std::string& name, ObstacleManager::eObstacleType type, Vec3 pos) {
    engine::GameObject& o = Make(name, pos);
    auto* box = o.AddComponent<engine::BoxCollider>();
    box->isTrigger = true;
    auto* obs = o.AddComponent<ObstacleManager>();
    obs->m_obstacleType = type;
    return *obs;
}

engine::ParticleSystem& LevelStage::AddEffect(const std::string& name, Vec3 pos) {
    engine::GameObject& o = Make(name, pos);
    auto* ps = o.AddComponent<engine::ParticleSystem>();
    ps->playOnAwake = false;
    ps->Stop(true, engine::ParticleStopBehavior::StopEmittingAndClear);
    return *ps;
}

engine::MeshRenderer& LevelStage::AddRenderer(engine::GameObject& o, std::vector<engine::Material*> materials) {
    auto* r = o.AddComponent<engine::MeshRenderer>();
    r->SetSharedMaterials(std::move(materials));
    return *r;
}

void LevelStage::Step(float seconds) {
    // The small subtraction keeps float error from adding a frame: 0.05 s gives about 3, less
    // 0.001, rounded up to 3. Zero seconds runs no frame.
    const int frames = int(std::ceil(seconds * 60.f - 1e-3f));
    for (int i = 0; i < frames; ++i) world.Tick(1.f / 60.f);
}

void LevelStage::Touch(engine::GameObject& o) {
    player->transform().SetPosition(o.transform().position());
    Step(0.05f);
}

void LevelStage::Leave() {
    player->transform().SetPosition(Vec3(500.f, 500.f, 500.f));
    Step(0.05f);
}

bool LevelStage::SlotPlaying(int slot) const { return slots[std::size_t(slot)]->isPlaying(); }

float LevelStage::SlotTime(int slot) const { return slots[std::size_t(slot)]->time(); }

// True for a tween on the camera's own transform, whatever started it.
bool LevelStage::ShakeRunning() const { return engine::DOIsTweening(&camera->transform()); }
