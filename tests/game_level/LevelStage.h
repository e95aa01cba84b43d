#pragma once
// A small stage built in code for the level-object tests: the game manager (never started, only
// its instance and flags are used), the sound manager with its row of effect sources, the camera
// rig, and a kinematic player body that is walked into trigger volumes.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "level/ObstacleManager.h"

class InGameManager;
class SoundManager;
class CameraManager;

class LevelStage : public ::testing::Test {
protected:
    static constexpr int kSlotCount = 14;

    void SetUp() override;

    engine::GameObject& Make(const std::string& name, engine::Vec3 localPos = engine::Vec3(0.f),
                             engine::GameObject* parent = nullptr);
    // A trigger volume carrying an obstacle of that type.
    ObstacleManager& AddObstacle(const std::string& name, ObstacleManager::eObstacleType type,
                                 engine::Vec3 pos = engine::Vec3(0.f));
    // A particle effect that is not playing.
    engine::ParticleSystem& AddEffect(const std::string& name, engine::Vec3 pos = engine::Vec3(0.f));
    engine::MeshRenderer& AddRenderer(engine::GameObject& o, std::vector<engine::Material*> materials);

    // Runs frames of 1/60 s until `seconds` have passed.
    void Step(float seconds);
    // Puts the player body on `o` and runs a few physics steps.
    void Touch(engine::GameObject& o);
    void Touch(ObstacleManager& o) { Touch(o.gameObject()); }
    // Takes the player well away from everything.
    void Leave();

    bool SlotPlaying(int slot) const;
    // Seconds into the clip of the slot's last play (0 when silent).
    float SlotTime(int slot) const;
    bool ShakeRunning() const;

    std::unique_ptr<engine::AudioClip> clip_;
    engine::Material glowMtrl_;   // shared by several renderers
    engine::Material gemMtrl_;
    engine::Material leverMtrl_;
    engine::World world;

    InGameManager* game = nullptr;
    SoundManager* sound = nullptr;
    CameraManager* camera = nullptr;
    engine::GameObject* player = nullptr;
    std::vector<engine::AudioSource*> slots;
};
