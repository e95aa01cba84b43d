// The player's rules that the stage loop tests leave open: what a monster contact looks at on a
// body built of several objects, and the look the character keeps when a rewind is cut short.
#include <gtest/gtest.h>

#include "GameTestWorld.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/TrailRenderer.h"
#include "flow/InGameManager.h"
#include "player/PlayerManager.h"

using engine::GameObject;
using engine::Vec3;

namespace {

class PlayerRulesTest : public ::testing::Test {
protected:
    void Play() {
        ASSERT_TRUE(w.LoadStage());
        ASSERT_TRUE(w.RunToStart());
    }
    PlayerManager& p() { return w.player(); }
    // A kinematic body on `bodyLayer` whose only collider sits on a child on `partLayer`, set
    // `ahead` units in front of the player.
    engine::Collision BodyAhead(const char* bodyLayer, const char* partLayer, float ahead) {
        GameObject& body = w.world.scene().CreateObject("Body");
        body.SetLayer(engine::LayerFromName(bodyLayer));
        body.transform().SetPosition(p().transform().position() + p().transform().forward() * ahead);
        auto* rb = body.AddComponent<engine::Rigidbody>();
        rb->isKinematic = true;
        rb->useGravity = false;
        GameObject& part = w.world.scene().CreateObject("Part", &body.transform());
        part.SetLayer(engine::LayerFromName(partLayer));
        part.transform().SetLocalPosition(Vec3(0.f));
        auto* box = part.AddComponent<engine::BoxCollider>();
        box->size = Vec3(6.f, 6.f, 2.f);
        engine::Collision c;
        c.collider = box;
        c.gameObject = &part;
        c.rigidbody = rb;
        return c;
    }
    GameTestWorld w;
};

}  // namespace

// The layer that counts is the one of the other body's object, not of the collider's part.
TEST_F(PlayerRulesTest, AMonsterContactIsJudgedByTheOtherBodysObject) {
    Play();
    struct Case {
        const char* bodyLayer;
        const char* partLayer;
        bool kills;
    };
    for (const Case& c : {Case{"Monster", "Default", true}, Case{"Default", "Monster", false}}) {
        SCOPED_TRACE(std::string(c.bodyLayer) + " body, " + c.partLayer + " part");
        w.game().m_curGameState = eGameState::Start;
        p().m_isDeath = false;
        engine::Collision contact = BodyAhead(c.bodyLayer, c.partLayer, 40.f);
        p().OnCollisionEnter(contact);
        EXPECT_EQ(w.game().m_curGameState == eGameState::End, c.kills);
        p().StopAllCoroutines();
    }
    // A collider without a body of its own is judged by its own object.
    w.game().m_curGameState = eGameState::Start;
    p().m_isDeath = false;
    engine::Collision still = BodyAhead("Default", "Monster", 60.f);
    still.rigidbody = nullptr;
    p().OnCollisionEnter(still);
    EXPECT_EQ(w.game().m_curGameState, eGameState::End);
}

// A real walk into a monster whose hit box is a child part on another layer.
TEST_F(PlayerRulesTest, WalkingIntoAMonsterBodyWithAChildHitBoxKills) {
    Play();
    BodyAhead("Monster", "Default", 12.f);
    w.BeginWalk();
    EXPECT_TRUE(w.TickUntil([this] { return w.game().m_curGameState == eGameState::End; }, 1.f));
    EXPECT_TRUE(p().m_isDeath);
}

// A stage reset that cuts the playback short leaves the trails as an ended rewind would: the
// normal material and the normal length, not the armed look grown during the walk.
TEST_F(PlayerRulesTest, AResetDuringThePlaybackGivesTheTrailsTheirNormalLook) {
    Play();
    w.BeginWalk();
    ASSERT_TRUE(w.TickUntil([this] { return p().m_alterEgoCanMove; }, 1.2f));
    w.TickSeconds(0.3f);
    w.Release();
    w.TickSeconds(0.1f);
    ASSERT_TRUE(p().m_isRewinding);
    engine::TrailRenderer* armed = p().m_trailRendererObj[0]->GetComponent<engine::TrailRenderer>();
    ASSERT_NE(armed, nullptr);
    ASSERT_EQ(armed->sharedMaterial(), p().m_trailRendererChangeMtrl);
    ASSERT_GT(armed->time, 0.9f + 0.017f);

    w.game().ResetGame();
    // The state stays Start through the reset; the replayed intro hands control back.
    ASSERT_TRUE(w.TickUntil([this] { return p().m_canTouch; }, 2.f));
    for (GameObject* obj : p().m_trailRendererObj) {
        SCOPED_TRACE(obj->name());
        engine::TrailRenderer* tr = obj->GetComponent<engine::TrailRenderer>();
        ASSERT_NE(tr, nullptr);
        EXPECT_EQ(tr->sharedMaterial(), p().m_trailRendererMtrl);
        EXPECT_NEAR(tr->time, 0.9f, 1e-6f);
    }
    // The next walk still takes the armed look when it arms.
    w.BeginWalk();
    ASSERT_TRUE(w.TickUntil([this] { return p().m_alterEgoCanMove; }, 1.2f));
    EXPECT_EQ(p().m_trailRendererObj[0]->GetComponent<engine::TrailRenderer>()->sharedMaterial(),
              p().m_trailRendererChangeMtrl);
}
