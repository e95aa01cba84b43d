// The beat cue on a patrol's track: green exactly while the monster heads away from the crossing
// within the safe stretch, its own colour otherwise and outside play.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"
#include "flow/InGameManager.h"
#include "presentation/PatrolBeatCue.h"

using engine::Vec3;

TEST(PatrolBeatCue, GlowsWhileTheMonsterHeadsAwayWithinTheSafeStretch) {
    engine::World world;
    engine::GameObject& flow = world.scene().CreateObject("GameManager");
    flow.SetActive(false);  // only its state is read
    InGameManager* game = flow.AddComponent<InGameManager>();
    InGameManager::uniqueInstance = game;
    game->m_curGameState = eGameState::Start;

    engine::GameObject& stage = world.scene().CreateObject("Stage");
    engine::GameObject& start = world.scene().CreateObject("Start", &stage.transform());
    start.transform().SetLocalPosition(Vec3(0.f, 0.f, -1.5f));
    engine::GameObject& monster = world.scene().CreateObject("Monster", &stage.transform());
    engine::GameObject& track = world.scene().CreateObject("Track", &stage.transform());
    track.transform().SetLocalScale(Vec3(13.4f, 0.04f, 1.6f));  // long along x
    auto material = std::make_unique<engine::Material>(engine::Shader::Find("Unlit/Transparent"));
    const engine::Color own(0.86f, 0.74f, 0.88f, 1.f);
    material->SetColor(own);
    auto* renderer = track.AddComponent<engine::MeshRenderer>();
    renderer->SetSharedMaterial(material.get());
    auto* cue = track.AddComponent<PatrolBeatCue>();
    cue->m_monster = &monster.transform();
    cue->m_crossing = &start.transform();

    struct Step {
        float x;  // the monster's place along the track, 1 across from the crossing
        bool go;
    };
    const Step steps[] = {
        {-3.f, false},  // coming towards the crossing
        {-1.f, false},
        {0.1f, false},  // right in front: too close
        {1.f, true},    // just past and leaving
        {4.f, true},
        {5.f, false},   // too far on: it turns back before the walk is across
        {3.f, false},   // coming back
        {-0.1f, false},
        {-1.f, true},   // past again the other way
        {-4.4f, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE("x " + std::to_string(s.x));
        monster.transform().SetLocalPosition(Vec3(s.x, 0.f, 1.f));
        world.Tick(1.f / 60.f);
        EXPECT_EQ(cue->Go(), s.go);
        const engine::Color c = renderer->material()->color();
        EXPECT_EQ(c == cue->m_goColor, s.go);
        EXPECT_EQ(c == own, !s.go);
    }
    // Outside play the track keeps its own colour.
    game->m_curGameState = eGameState::Ready;
    monster.transform().SetLocalPosition(Vec3(-2.f, 0.f, 1.f));
    world.Tick(1.f / 60.f);
    EXPECT_FALSE(cue->Go());
    EXPECT_EQ(renderer->material()->color(), own);
}
