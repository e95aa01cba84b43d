// The rewind clock: its pop-in face, following the player, the spin and the timed hide.
#include <gtest/gtest.h>

#include "GameTestWorld.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/render/SpriteRenderer.h"
#include "player/PlayerManager.h"
#include "player/TimeSpriteProduction.h"

using engine::Vec3;

namespace {

// Drives the TimeClock object of the loaded test stage through showing, playback and hiding, and
// compares its scale, hand angles, alpha and position at chosen moments. The fixture runs the
// stage to its start state and keeps raw pointers into the scene held by w. Switching the object
// on begins the pop-in; StartTimeBack then spins the hands and plays sound slots 7 and 8 until the
// clock hides itself. The checks depend on the time ticked so far, so an added tick shifts the
// later ones.
class ClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(w.LoadStage());
        ASSERT_TRUE(w.RunToStart());
        clockObj = &w.Obj("/TimeClock");
        clock = clockObj->GetComponent<TimeSpriteProduction>();
    }
    float Scale() { return clockObj->transform().localScale().x; }
    float HourAngle() { return clock->m_hourTf->localEulerAngles().z; }
    float MinAngle() { return clock->m_minTf->localEulerAngles().z; }
    engine::AudioSource& Slot(int i) {
        return *w.Obj("/Sound/Fx0" + std::to_string(i)).GetComponent<engine::AudioSource>();
    }
    GameTestWorld w;
    engine::GameObject* clockObj = nullptr;
    TimeSpriteProduction* clock = nullptr;
};

}  // namespace

TEST_F(ClockTest, EveryShowingStartsFromTheSameFaceAndFollowsThePlayer) {
    // The second round follows a full show and hide, so it catches anything that switching the
    // clock on fails to reset.
    for (int showing = 0; showing < 2; ++showing) {
        SCOPED_TRACE(showing);
        clockObj->SetActive(true);
        EXPECT_EQ(Scale(), 0.f);
        EXPECT_NEAR(HourAngle(), 15.f, 1e-3f);
        EXPECT_NEAR(MinAngle(), 100.f, 1e-3f);
        w.TickSeconds(0.15f);
        EXPECT_NEAR(Scale(), 2.2f, 0.05f);
        w.TickSeconds(0.12f);
        EXPECT_NEAR(Scale(), 1.1f, 1e-3f);
        EXPECT_NEAR(clock->m_spriteRdr[0]->color.a, 0.55f, 1e-3f);

        engine::Transform& pt = w.player().transform();
        pt.SetPosition(pt.position() + Vec3(3.f, 0.f, 7.f));
        w.Tick();
        const Vec3 d = clockObj->transform().position() - pt.position();
        EXPECT_LT(glm::length(d - Vec3(0.f, 15.5f, 0.f)), 1e-4f);

        clockObj->SetActive(false);
        EXPECT_EQ(Scale(), 0.f);
        w.TickSeconds(0.2f);
        EXPECT_EQ(Scale(), 0.f) << "nothing grows a hidden clock";
    }
}

TEST_F(ClockTest, PlaybackSpinsTheHandsPerFrameFadesAtPointNineAndHidesAtOnePointOneTwoFive) {
    clockObj->SetActive(true);
    w.TickSeconds(0.3f);
    ASSERT_EQ(TimeSpriteProduction::uniqueInstance, clock);
    clock->StartTimeBack();
    EXPECT_TRUE(Slot(7).isPlaying());
    EXPECT_TRUE(Slot(8).isPlaying());
    w.Tick(2);  // started between frames: the first per-frame turn comes a frame later
    const float hour0 = HourAngle(), min0 = MinAngle();
    w.Tick(4);
    // Plain subtraction is enough here: from 15 and 100 degrees, six frames add at most 36 and 72,
    // so neither hand passes 360.
    EXPECT_NEAR(HourAngle() - hour0, 4 * 6.f, 1e-2f) << "6 degrees a frame, whatever the frame time";
    EXPECT_NEAR(MinAngle() - min0, 4 * 12.f, 1e-2f);
    w.TickSeconds(0.85f);  // about 0.9 s
    EXPECT_TRUE(clockObj->activeSelf());
    w.TickSeconds(0.1f);
    EXPECT_LT(clock->m_spriteRdr[0]->color.a, 0.55f) << "fading out";
    // The three waits add up to 1.12 s; the six frames ticked before them carry the clock past its
    // hide time.
    w.TickSeconds(0.17f);  // past 1.125 s
    EXPECT_FALSE(clockObj->activeSelf());
    EXPECT_EQ(Scale(), 0.f);
}

TEST_F(ClockTest, WithEffectsOffNeitherClockSoundPlays) {
    Slot(7).SetEnabled(false);
    // Slot 8 stays enabled and is only stopped, so its silence has to come from the state of slot
    // 7.
    Slot(8).Stop();
    clockObj->SetActive(true);
    w.Tick();
    clock->StartTimeBack();
    EXPECT_FALSE(Slot(7).isPlaying());
    EXPECT_FALSE(Slot(8).isPlaying()) << "slot 7 decides for both";
}
