// The first stage's guided tutorial: the trigger zone, the acknowledgement, the rewind hint and
// the two walls; and the small hint animations of UiTut.
#include <algorithm>
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Layers.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "presentation/UiTut.h"
#include "presentation/Ui_FirstStartPanel.h"

using engine::Vec3;
using Tut = UiTut::eUiTut;

// Drives the guided first stage in a bare world: a trigger zone, a hint panel and a kinematic
// player that the tests move by setting its position. Entering the zone starts a two-second
// acknowledgement, after which the panel changes to the rewind hint. ClearTimebackTut then ends
// the rewind step, and TutMoving on the panel puts the whole sequence back to its start. The
// fixture calls TutMoving last, so each test begins with the zone armed. A derived fixture reuses
// this world to check how UiTut objects scale themselves once they are switched on.
class FirstStageTutorialTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::GameObject& panelObj = Make("FirstStartPanel");
        panel = panelObj.AddComponent<Ui_FirstStartPanel>();
        panel->m_objTutMoving = &Make("TutMoving", Vec3(0.f), &panelObj);
        panel->m_objTutTimeback = &Make("TutTimeback", Vec3(0.f), &panelObj);
        panel->m_objGreat = &Make("Great", Vec3(0.f), &panelObj);

        engine::GameObject& zoneObj = Make("Zone", Vec3(0.f, 0.f, 20.f));
        zoneObj.AddComponent<engine::BoxCollider>()->isTrigger = true;
        zone = zoneObj.AddComponent<UiTut>();
        zone->m_uiType = Tut::TutMoving;
        zone->m_objWall = &Make("Wall");
        zone->m_objWall2 = &Make("Wall2");
        zone->m_objTutUi = &Make("TutUi");
        panel->m_uiTut = zone;

        // The player waits at 500 on all three axes, far from the zone at z 20, so no trigger
        // entry happens until WalkIn.
        player = &Make("Player", Vec3(500.f));
        player->SetLayer(engine::LayerFromName("Player"));
        player->AddComponent<engine::BoxCollider>();
        auto* body = player->AddComponent<engine::Rigidbody>();
        // Kinematic and without gravity, the body stays where the tests put it; a falling player
        // would drift out of the zone.
        body->isKinematic = true;
        body->useGravity = false;
        // Three ticks let the new components start before TutMoving resets them.
        Step(0.05f);
        panel->TutMoving();
    }
    engine::GameObject& Make(const std::string& name, Vec3 pos = Vec3(0.f), engine::GameObject* parent = nullptr) {
        engine::GameObject& o = world.scene().CreateObject(name, parent ? &parent->transform() : nullptr);
        o.transform().SetLocalPosition(pos);
        return o;
    }
    void Step(float seconds) {
        // Rounds to whole frames and runs at least one, so 0.05 s is 3 ticks and even a tiny value
        // still advances the world.
        const int n = std::max(1, int(std::lround(seconds * 60.f)));
        for (int i = 0; i < n; ++i) world.Tick(1.f / 60.f);
    }
    // Moves the player in one jump and ticks three times so that physics reports the entry. Those
    // 0.05 s already count towards the two-second acknowledgement.
    void WalkIn() {
        player->transform().SetPosition(zone->transform().position());
        Step(0.05f);
    }
    void WalkOut() {
        player->transform().SetPosition(Vec3(500.f));
        Step(0.05f);
    }
    bool Shown(const engine::GameObject* o) const { return o->activeSelf(); }

    engine::World world;
    Ui_FirstStartPanel* panel = nullptr;
    UiTut* zone = nullptr;
    engine::GameObject* player = nullptr;
};

TEST_F(FirstStageTutorialTest, TutMovingShowsTheMovementHintAndReArmsTheZone) {
    EXPECT_EQ(Ui_FirstStartPanel::uniqueInstance, panel);
    EXPECT_TRUE(Shown(panel->m_objTutMoving));
    EXPECT_FALSE(Shown(panel->m_objTutTimeback));
    EXPECT_FALSE(Shown(panel->m_objGreat));
    EXPECT_EQ(zone->m_uiType, Tut::TutMoving);
    EXPECT_FALSE(zone->m_tutComplete);
    EXPECT_FALSE(zone->m_isTimebackTutOn);
    EXPECT_TRUE(Shown(zone->m_objWall));
    EXPECT_TRUE(Shown(zone->m_objWall2));
    EXPECT_FALSE(Shown(zone->m_objTutUi));
}

TEST_F(FirstStageTutorialTest, WalkingInRemovesTheFirstWallAndLaterSwapsToTheRewindHint) {
    WalkIn();
    EXPECT_TRUE(zone->m_tutComplete);
    EXPECT_FALSE(Shown(zone->m_objWall));
    EXPECT_TRUE(Shown(zone->m_objWall2));
    EXPECT_TRUE(Shown(panel->m_objGreat));
    EXPECT_FALSE(Shown(panel->m_objTutMoving));
    // With WalkIn's 3 ticks this makes 111, or 1.85 s; the next 12 ticks bring it to 2.05 s, so
    // the two checks enclose the change at 2 s.
    Step(1.8f);
    EXPECT_TRUE(Shown(panel->m_objGreat)) << "the acknowledgement stays 2 s";
    EXPECT_FALSE(zone->m_isTimebackTutOn);
    Step(0.2f);
    EXPECT_FALSE(Shown(panel->m_objGreat));
    EXPECT_TRUE(Shown(panel->m_objTutTimeback));
    EXPECT_TRUE(zone->m_isTimebackTutOn);
    EXPECT_EQ(zone->m_uiType, Tut::TutTimeBack);

    // The movement step is done: walking in again changes nothing.
    WalkOut();
    WalkIn();
    EXPECT_FALSE(Shown(panel->m_objGreat));
    EXPECT_TRUE(Shown(zone->m_objWall2));
    EXPECT_TRUE(Shown(panel->m_objTutTimeback));
}

TEST_F(FirstStageTutorialTest, ASecondEntryDuringTheAcknowledgementAndOtherLayersDoNothing) {
    // The crate matches the player in collider and body but gets no Player layer, so the layer is
    // what keeps the zone from reacting.
    engine::GameObject& crate = Make("Crate", Vec3(300.f, 0.f, 0.f));
    crate.AddComponent<engine::BoxCollider>();
    auto* body = crate.AddComponent<engine::Rigidbody>();
    body->isKinematic = true;
    body->useGravity = false;
    Step(0.05f);
    crate.transform().SetPosition(zone->transform().position());
    Step(0.1f);
    EXPECT_FALSE(zone->m_tutComplete);
    EXPECT_TRUE(Shown(zone->m_objWall));

    WalkIn();
    Step(0.5f);
    WalkOut();
    WalkIn();  // still within the first 2 s
    // This ends 126 ticks (2.1 s) after the first entry but only 90 ticks (1.5 s) after the
    // second. A wait restarted by the second entry would still be running here.
    Step(1.45f);
    EXPECT_EQ(zone->m_uiType, Tut::TutTimeBack);
    Step(1.f);
    // One run of the routine only: the rewind hint stays, no second acknowledgement.
    EXPECT_TRUE(Shown(panel->m_objTutTimeback));
    EXPECT_FALSE(Shown(panel->m_objGreat));
    EXPECT_TRUE(Shown(zone->m_objWall2));
}

TEST_F(FirstStageTutorialTest, EveryCompletedRewindAcknowledgesAndShowsTheFinishUntilReset) {
    WalkIn();
    Step(2.1f);
    // ClearTimebackTut is tested from the state where the rewind hint is up, so the test stops
    // here if that state was not reached.
    ASSERT_TRUE(zone->m_isTimebackTutOn);

    zone->ClearTimebackTut();
    EXPECT_FALSE(Shown(zone->m_objWall2));
    EXPECT_TRUE(Shown(panel->m_objGreat));
    EXPECT_FALSE(Shown(panel->m_objTutTimeback));
    Step(2.05f);
    EXPECT_FALSE(Shown(panel->m_objGreat));
    EXPECT_TRUE(Shown(zone->m_objTutUi));
    // Because the flag stays set, the next ClearTimebackTut call goes through the same
    // acknowledgement again.
    EXPECT_TRUE(zone->m_isTimebackTutOn) << "stays on after the second acknowledgement";

    zone->ClearTimebackTut();
    EXPECT_TRUE(Shown(panel->m_objGreat));
    Step(2.05f);
    EXPECT_FALSE(Shown(panel->m_objGreat));
    EXPECT_TRUE(Shown(zone->m_objTutUi));

    panel->TutMoving();
    EXPECT_FALSE(zone->m_isTimebackTutOn);
    EXPECT_TRUE(Shown(zone->m_objWall));
    EXPECT_TRUE(Shown(zone->m_objWall2));
    EXPECT_FALSE(Shown(zone->m_objTutUi));
}

TEST_F(FirstStageTutorialTest, AResetDuringTheAcknowledgementCancelsItsSecondHalf) {
    WalkIn();
    Step(1.f);
    panel->TutMoving();
    // The reset comes 1.05 s after entry and this wait ends at 2.55 s, well past the moment when
    // the rewind hint would have replaced the acknowledgement.
    Step(1.5f);
    EXPECT_EQ(zone->m_uiType, Tut::TutMoving);
    EXPECT_FALSE(zone->m_isTimebackTutOn);
    EXPECT_FALSE(Shown(panel->m_objTutTimeback));
    EXPECT_TRUE(Shown(panel->m_objTutMoving));
    EXPECT_TRUE(Shown(zone->m_objWall));
}

TEST_F(FirstStageTutorialTest, AwayFromStageOneThePanelHidesItself) {
    panel->InactiveThisObj();
    EXPECT_FALSE(panel->gameObject().activeSelf());
}

class UiTutAnimationTest : public FirstStageTutorialTest {
protected:
    UiTut& Hint(Tut type) {
        engine::GameObject& o = Make("Hint");
        // The object is inactive while it is built, so the type is already set when the test
        // activates it and the animation is chosen.
        o.SetActive(false);
        auto* t = o.AddComponent<UiTut>();
        t->m_uiType = type;
        return *t;
    }
    static float Scale(const UiTut& t) { return t.transform().localScale().x; }
};

TEST_F(UiTutAnimationTest, DefaultHintPulsesToOnePointOneAndBack) {
    UiTut& hint = Hint(Tut::Default);
    hint.gameObject().SetActive(true);
    // Each quarter second is 15 ticks. The scale is read at a peak, at rest and at the next peak,
    // which shows that the pulse repeats every 0.5 s.
    Step(0.25f);
    EXPECT_NEAR(Scale(hint), 1.1f, 0.01f);
    Step(0.25f);
    EXPECT_NEAR(Scale(hint), 1.f, 0.01f);
    Step(0.25f);
    EXPECT_NEAR(Scale(hint), 1.1f, 0.01f);
}

TEST_F(UiTutAnimationTest, GreatPopsFromNothingOvershootsAndSettles) {
    UiTut& hint = Hint(Tut::Great);
    hint.gameObject().SetActive(true);
    // Read before any tick: activation itself must set the scale to zero, or the hint would flash
    // at full size for a frame.
    EXPECT_FLOAT_EQ(Scale(hint), 0.f);
    Step(0.2f);
    EXPECT_NEAR(Scale(hint), 1.8f, 0.02f);
    Step(0.1f);
    EXPECT_FLOAT_EQ(Scale(hint), 1.f);
}

TEST_F(UiTutAnimationTest, DisablingStopsTheAnimationWhereItIs) {
    UiTut& hint = Hint(Tut::Default);
    hint.gameObject().SetActive(true);
    // Six ticks stop the pulse on its way up, so the held scale differs from the resting 1 and a
    // reset on disable would be noticed.
    Step(0.1f);
    hint.gameObject().SetActive(false);
    const float held = Scale(hint);
    EXPECT_GT(held, 1.f);
    Step(0.5f);
    EXPECT_FLOAT_EQ(Scale(hint), held);
}

TEST_F(UiTutAnimationTest, TutorialStepTypesDoNotAnimate) {
    UiTut& hint = Hint(Tut::TutTimeBack);
    hint.gameObject().SetActive(true);
    Step(0.3f);
    EXPECT_FLOAT_EQ(Scale(hint), 1.f);
}
