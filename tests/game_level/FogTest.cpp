// The fail zone.
#include <gtest/gtest.h>

#include "LevelStage.h"
#include "common/eGameState.h"
#include "flow/InGameManager.h"
#include "level/Fog.h"
#include "player/PlayerManager.h"

using engine::Vec3;

// Places a trigger box with the fog component in the level and puts the game in Start; each test
// then brings a body into the box and reads the game state.
class FogTest : public LevelStage {
protected:
    void SetUp() override {
        LevelStage::SetUp();
        player->AddComponent<PlayerManager>();
        fog = &Make("Fog", Vec3(0.f, 0.f, 30.f));
        fog->AddComponent<engine::BoxCollider>()->isTrigger = true;
        fog->AddComponent<Fog>();
        // The state is set after these frames, so whatever they do to it is overwritten.
        Step(0.05f);
        game->m_curGameState = eGameState::Start;
    }
    engine::GameObject* fog = nullptr;
};

TEST_F(FogTest, ThePlayerEnteringDiesThroughTheGameFlow) {
    Touch(*fog);
    EXPECT_EQ(game->m_curGameState, eGameState::End);
}

TEST_F(FogTest, AnyOtherBodyEnteringDoesNothing) {
    // Starts far outside the fog, so the later move is a real entry.
    engine::GameObject& crate = Make("Crate", Vec3(300.f, 0.f, 0.f));
    crate.AddComponent<engine::BoxCollider>();
    auto* body = crate.AddComponent<engine::Rigidbody>();
    body->isKinematic = true;
    body->useGravity = false;
    Step(0.05f);
    crate.transform().SetPosition(fog->transform().position());
    Step(0.1f);
    EXPECT_EQ(game->m_curGameState, eGameState::Start);
}
