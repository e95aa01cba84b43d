// Mines: the release by a switch, the marker blink, the five-second push per frame, and the
// reset that hides the mine but keeps the push time already used.
#include <gtest/gtest.h>

#include "LevelStage.h"
#include "engine/render/RenderTweens.h"
#include "level/MineDirection.h"
#include "level/MineManager.h"
#include "level/MinePathFade.h"

using engine::Vec3;

class MineTest : public LevelStage {
protected:
    // Returns the mine inactive, with its markers hidden, so a test can still change fields before
    // Release. The marker's place in m_minePathObj matters: the direction picks it by index.
    MineManager& AddMine(eMineDir dir, eMonsterType type = eMonsterType::Mine) {
        engine::GameObject& m = Make("Mine", Vec3(0.f, 0.f, 60.f));
        auto* body = m.AddComponent<engine::Rigidbody>();
        body->isKinematic = true;
        body->useGravity = false;
        m.AddComponent<engine::BoxCollider>();
        auto* mine = m.AddComponent<MineManager>();
        mine->m_mineType = type;
        mine->m_mineDirType = dir;
        for (int i = 0; i < 4; ++i) {
            engine::GameObject& marker = Make("Marker" + std::to_string(i), Vec3(0.f, 0.f, 70.f + i));
            // The 0.8 alpha is the full level that the blink test expects the marker to return to.
            markerMtrl_.SetColor("_Color", engine::Color(1.f, 0.2f, 0.2f, 0.8f));
            AddRenderer(marker, {&markerMtrl_});
            marker.AddComponent<MinePathFade>();
            marker.SetActive(false);
            mine->m_mineAppearEffect = &AddEffect("Appear");
            mine->m_minePathObj.push_back(&marker);
        }
        m.SetActive(false);
        return *mine;
    }
    // The object is off after AddMine and again after Reset, so it is switched on before Active()
    // is called.
    void Release(MineManager& mine) {
        mine.gameObject().SetActive(true);
        mine.Active();
    }
    // Frames in which the velocity grew, counted over `seconds`.
    int PushedFrames(MineManager& mine, float seconds) {
        int pushed = 0;
        // Rounds to whole frames: 6 s gives 360.
        for (int f = 0; f < int(seconds * 60.f + 0.5f); ++f) {
            const Vec3 before = mine.m_rigid->velocity();
            Step(1.f / 60.f);
            // A push adds 2 to the speed, so a change above 1 counts as a push and smaller drift
            // does not. Taking the length makes it work for any direction.
            if (glm::length(mine.m_rigid->velocity() - before) > 1.f) ++pushed;
        }
        return pushed;
    }
    engine::Material markerMtrl_;
};

TEST_F(MineTest, EachDirectionPushesItsWayAndShowsItsOwnMarker) {
    struct Case {
        eMineDir dir;
        Vec3 push;
        int marker;
    };
    const Case cases[] = {
        {eMineDir::Up, {0, 0, 1}, 1},
        {eMineDir::Down, {0, 0, -1}, 3},
        {eMineDir::Right, {1, 0, 0}, 0},
        {eMineDir::Left, {-1, 0, 0}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.dir));
        MineManager& mine = AddMine(c.dir);
        Release(mine);
        EXPECT_TRUE(mine.m_mineAppearEffect->isPlaying());
        // The effect was created at the origin and the mine stands at z = 60, so equal positions
        // show that the release moved it.
        EXPECT_EQ(mine.m_mineAppearEffect->transform().position(), mine.transform().position());
        for (int i = 0; i < 4; ++i) EXPECT_EQ(mine.m_minePathObj[std::size_t(i)]->activeSelf(), i == c.marker) << i;
        EXPECT_TRUE(mine.m_canMove);
        EXPECT_FALSE(mine.m_rigid->isKinematic) << "released: dynamic";
        // 114 frames, just short of the 120 that make 2 s; the next step goes on to frame 126.
        Step(1.9f);
        EXPECT_EQ(mine.m_rigid->velocity(), Vec3(0.f)) << "the 2 s release wait";
        Step(0.2f);
        const Vec3 v = mine.m_rigid->velocity();
        EXPECT_GT(glm::dot(v, c.push), 0.f);
        // Taking away the part of v along the push leaves the sideways part: (12, 0, 0) against
        // (1, 0, 0) leaves zero.
        EXPECT_NEAR(glm::length(v - c.push * glm::dot(v, c.push)), 0.f, 1e-3f) << "straight along its direction";
        // The next case puts its mine on the same spot, so this one is taken out first.
        mine.gameObject().SetActive(false);
    }
}

TEST_F(MineTest, NoneIsReleasedButNeverPushedAndOtherTypesShowNoMarker) {
    MineManager& still = AddMine(eMineDir::None);
    Release(still);
    EXPECT_FALSE(still.m_rigid->isKinematic);
    Step(3.f);
    EXPECT_EQ(still.m_rigid->velocity(), Vec3(0.f));
    for (engine::GameObject* m : still.m_minePathObj) EXPECT_FALSE(m->activeSelf());

    // The type decides about the marker and the direction about the push, so this mine moves right
    // without showing one.
    MineManager& plain = AddMine(eMineDir::Right, eMonsterType::None);
    Release(plain);
    for (engine::GameObject* m : plain.m_minePathObj) EXPECT_FALSE(m->activeSelf());
    Step(2.2f);
    EXPECT_GT(plain.m_rigid->velocity().x, 0.f) << "it still runs";
}

TEST_F(MineTest, ThePushGrowsByTwoEveryFrameForFiveSecondsThenTheMineCoasts) {
    MineManager& mine = AddMine(eMineDir::Right);
    Release(mine);
    Step(2.f);
    const float before = mine.m_rigid->velocity().x;
    // A frame twice as long tells the two rules apart: a push scaled by time would add 4 here, a
    // push per frame adds 2.
    world.Tick(1.f / 30.f);
    EXPECT_NEAR(mine.m_rigid->velocity().x - before, 2.f, 1e-3f) << "per frame, whatever the frame time";
    // Six seconds outlast the five-second push, so the routine has ended by the checks below. The
    // long frame above used up push time but is not in this count, one reason it falls a little
    // under 300.
    const int pushed = PushedFrames(mine, 6.f);
    // About 5 s of frames, counting the activation frame's time too.
    EXPECT_NEAR(pushed, 5 * 60 - 3, 4);
    EXPECT_FALSE(world.routines().IsRunning(mine.m_mineCoroutine));
    EXPECT_FLOAT_EQ(mine.m_timeCheck, 0.f) << "a full push starts the count over";
}

TEST_F(MineTest, AResetMidPushHidesTheMineAndItsNextReleasePushesTheFullTimeAgain) {
    MineManager& mine = AddMine(eMineDir::Up);
    Release(mine);
    Step(2.f + 3.f);
    // Two seconds of waiting and about three of pushing, so the reset comes with push time already
    // counted.
    EXPECT_GT(mine.m_timeCheck, 2.5f);
    mine.Reset();
    EXPECT_FALSE(mine.gameObject().activeSelf());
    EXPECT_FALSE(mine.m_canMove);
    EXPECT_TRUE(mine.m_rigid->isKinematic);
    EXPECT_EQ(mine.m_rigid->velocity(), Vec3(0.f));
    // The count must go back to zero here; if the three seconds stayed on it, the next release
    // would push for only about two.
    EXPECT_FLOAT_EQ(mine.m_timeCheck, 0.f);

    // Next release (the retry's): the 2 s wait again, then the whole 5 s, as on the first try.
    Release(mine);
    Step(2.f);
    EXPECT_NEAR(PushedFrames(mine, 6.f), 5 * 60 - 3, 4);
}

TEST_F(MineTest, AMineAlreadyReleasedIsPushedFromItsFirstFrame) {
    MineManager& mine = AddMine(eMineDir::Left);
    // With m_canMove already set there is no two-second wait, and the first push lands inside the
    // calls below, before the world ticks at all. The body is made dynamic by hand for the same
    // reason: the push has to act on it at once.
    mine.m_canMove = true;
    mine.gameObject().SetActive(true);
    mine.m_rigid->isKinematic = false;
    mine.Active();
    EXPECT_NEAR(mine.m_rigid->velocity().x, -2.f, 1e-4f);
}

TEST_F(MineTest, TheMarkerBlinksThreeTimesAndHidesAfterOnePointEightSeconds) {
    MineManager& mine = AddMine(eMineDir::Up);
    // Index 1 is the marker for Up.
    engine::GameObject& marker = *mine.m_minePathObj[1];
    Release(mine);
    // The renderer's own material, not markerMtrl_; the blink changes this one, so its alpha is
    // what gets sampled.
    engine::Material* m = marker.GetComponent<engine::MeshRenderer>()->material();
    // Alpha minima (0) at 0.3, 0.9, 1.5 s; back at 0.8 in between.
    std::vector<float> alpha;
    for (int f = 0; f < 120; ++f) {
        Step(1.f / 60.f);
        // -1 stands for a hidden marker, which no real alpha can be mistaken for.
        alpha.push_back(marker.activeSelf() ? m->GetColor("_Color").a : -1.f);
    }
    // Sample 0 is taken after the first frame, hence the -1: 0.3 s is frame 18, stored at index
    // 17.
    auto at = [&alpha](float s) { return alpha[std::size_t(s * 60.f + 0.5f) - 1]; };
    EXPECT_NEAR(at(0.3f), 0.f, 0.05f);
    EXPECT_NEAR(at(0.6f), 0.8f, 0.05f);
    EXPECT_NEAR(at(0.9f), 0.f, 0.05f);
    EXPECT_NEAR(at(1.5f), 0.f, 0.05f);
    EXPECT_NEAR(at(1.2f), 0.8f, 0.05f);
    EXPECT_FLOAT_EQ(at(1.9f), -1.f) << "hidden after the last blink";
    EXPECT_FLOAT_EQ(markerMtrl_.GetColor("_Color").a, 0.8f) << "the shared material is untouched";

    // Every activation blinks again from full.
    mine.Reset();
    Release(mine);
    EXPECT_TRUE(marker.activeSelf());
    Step(1.f / 60.f);
    // One frame into the new blink the alpha is still near 0.8, so it did not carry on from where
    // the last one ended.
    EXPECT_GT(m->GetColor("_Color").a, 0.7f);
}
