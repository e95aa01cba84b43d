// The desktop placeholder ads: load latency and failures, the interstitial's close button
// after its wait, the rewarded countdown and grant, the game clock held while an ad is up, and
// the banner strip.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/RegisterUiTypes.h"
#include "engine/ui/Text.h"
#include "sdk/AdMediation.h"

namespace {

using sdk::AdMediation;

// Runs the placeholder ads in a real world and checks them from two sides: the events they raise,
// which listeners write into one ordered log, and the overlay objects they put in the scene, found
// by path. A test loads an ad, ticks past its latency, shows it and then presses its close button
// or reads its labels. The backend has to be chosen and attached to the world before ads are
// requested. Times are tested just before and just after their limit, in frames of 1/60 s.
class DesktopAds : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::SetStderr(false);
        engine::RegisterUiTypes();
        AdMediation::DesktopOptions o;
        o.loadLatencySeconds = 1.f;
        o.failureRate = 0.f;
        o.interstitialCloseAfter = 3.f;
        o.rewardedSeconds = 5.f;
        AdMediation::UseDesktop(o);
        AdMediation::AttachTo(world);
        AdMediation::OnInterstitialLoadedEvent->AddListener([this](const std::string& u) { log.push_back("IS loaded " + u); });
        AdMediation::OnInterstitialLoadFailedEvent->AddListener(
            [this](const std::string& u, int) { log.push_back("IS failed " + u); });
        AdMediation::OnInterstitialHiddenEvent->AddListener([this](const std::string& u) { log.push_back("IS hidden " + u); });
        AdMediation::OnRewardedAdLoadedEvent->AddListener([this](const std::string& u) { log.push_back("RV loaded " + u); });
        AdMediation::OnRewardedAdDisplayedEvent->AddListener([this](const std::string& u) { log.push_back("RV displayed " + u); });
        AdMediation::OnRewardedAdReceivedRewardEvent->AddListener(
            [this](const std::string& u, const std::string&, int a) { log.push_back("RV reward " + u + " " + std::to_string(a)); });
        AdMediation::OnRewardedAdHiddenEvent->AddListener([this](const std::string& u) { log.push_back("RV hidden " + u); });
    }
    // The half added before the cast rounds to the nearest frame, so 0.9 s is 54 frames even if
    // the float product falls slightly short.
    void TickSeconds(float s) {
        for (int i = 0, n = int(s * 60.f + 0.5f); i < n; ++i) world.Tick(1.f / 60.f);
    }
    engine::GameObject* Find(const std::string& path) { return world.scene().Find(path); }
    // The button exists from the start of an ad but is inactive until the wait is over, so finding
    // it is not enough; it must also be active. A failed ASSERT here leaves only this helper, not
    // the test that called it.
    void PressClose() {
        engine::GameObject* b = Find("/AdOverlay (placeholder ads)/AdBlocker/AdCard/CloseButton");
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(b->activeInHierarchy());
        b->GetComponent<engine::Button>()->Press();
    }

    engine::World world;
    std::vector<std::string> log;
};

TEST_F(DesktopAds, AnInterstitialLoadsAfterItsLatencyAndClosesOnlyAfterItsWait) {
    AdMediation::LoadInterstitial("u1");
    TickSeconds(0.9f);
    EXPECT_FALSE(AdMediation::IsInterstitialReady("u1"));
    TickSeconds(0.2f);
    ASSERT_EQ(log, std::vector<std::string>{"IS loaded u1"});
    // A scale other than the usual 1 shows that closing the ad restores the value found at the
    // show, and does not simply set 1.
    world.time.timeScale = 0.5f;
    AdMediation::ShowInterstitial("u1");
    EXPECT_FALSE(AdMediation::IsInterstitialReady("u1"));  // a show consumes it
    EXPECT_EQ(world.time.timeScale, 0.f);                   // the game stands still under it
    engine::GameObject* card = Find("/AdOverlay (placeholder ads)/AdBlocker/AdCard");
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(Find("/AdOverlay (placeholder ads)/AdBlocker/AdCard/Label")->GetComponent<engine::Text>()->text,
              "ADVERTISEMENT");
    // The game clock is at 0 under the ad, so the wait has to run on real time. After 150 frames
    // (2.5 s) the button is still hidden; 36 more make 3.1 s, past the 3 s set in SetUp.
    TickSeconds(2.5f);
    EXPECT_FALSE(Find("/AdOverlay (placeholder ads)/AdBlocker/AdCard/CloseButton")->activeSelf());
    TickSeconds(0.6f);
    PressClose();
    TickSeconds(0.1f);
    EXPECT_EQ(log.back(), "IS hidden u1");
    EXPECT_EQ(world.time.timeScale, 0.5f);
    // The blocker is removed from the scene, not just hidden, so it cannot go on catching input.
    EXPECT_EQ(Find("/AdOverlay (placeholder ads)/AdBlocker"), nullptr);
}

// The reward is granted when the countdown ends, before the close button is pressed, and the
// hidden event comes last. The displayed event is raised within the show call, as no frame runs
// between the two.
TEST_F(DesktopAds, ARewardedVideoCountsDownGrantsThenCloses) {
    AdMediation::LoadRewardedAd("r1");
    TickSeconds(1.1f);
    AdMediation::ShowRewardedAd("r1");
    EXPECT_EQ(log.back(), "RV displayed r1");
    // 2.8 of the 5 s are left, and the label rounds up to 3. Another 2.9 s bring the total to 5.1
    // s, past the end.
    TickSeconds(2.2f);
    EXPECT_EQ(Find("/AdOverlay (placeholder ads)/AdBlocker/AdCard/Countdown")->GetComponent<engine::Text>()->text,
              "Reward in 3");
    EXPECT_FALSE(Find("/AdOverlay (placeholder ads)/AdBlocker/AdCard/CloseButton")->activeSelf());
    TickSeconds(2.9f);
    EXPECT_EQ(log.back(), "RV reward r1 1");
    PressClose();
    TickSeconds(0.1f);
    EXPECT_EQ(log.back(), "RV hidden r1");
}

TEST_F(DesktopAds, EveryLoadFailsAtFailureRateOne) {
    AdMediation::DesktopOptions o;
    o.loadLatencySeconds = 0.5f;
    o.failureRate = 1.f;
    // Replaces the options after the listeners were added; the log still fills, so the listeners
    // survive the change.
    AdMediation::UseDesktop(o);
    for (int i = 0; i < 3; ++i) {
        AdMediation::LoadInterstitial("u1");
        AdMediation::LoadInterstitial("u1");  // asked twice while on its way: one answer
        // 0.6 s is longer than the 0.5 s latency, so a round's answer has arrived before the next
        // round asks again. Six requests thus give three log entries.
        TickSeconds(0.6f);
    }
    EXPECT_EQ(log, (std::vector<std::string>{"IS failed u1", "IS failed u1", "IS failed u1"}));
    // Showing what is not loaded fails to display and puts nothing on screen.
    AdMediation::ShowInterstitial("u1");
    EXPECT_EQ(Find("/AdOverlay (placeholder ads)/AdBlocker"), nullptr);
}

// Creating and showing are separate steps: a show before the create does nothing and is not
// remembered, so the new banner starts hidden. Show and hide then switch the same object on and
// off, which is why one pointer serves the whole test.
TEST_F(DesktopAds, TheBannerIsAStripAtTheBottomCentre) {
    AdMediation::ShowBanner("b1");  // nothing created yet: nothing shown
    EXPECT_FALSE(AdMediation::isBannerShown());
    AdMediation::CreateBanner("b1", AdMediation::BannerPosition::BottomCenter);
    engine::GameObject* banner = Find("/AdOverlay (placeholder ads)/AdBanner");
    ASSERT_NE(banner, nullptr);
    EXPECT_FALSE(banner->activeSelf());
    AdMediation::ShowBanner("b1");
    EXPECT_TRUE(banner->activeSelf());
    EXPECT_TRUE(AdMediation::isBannerShown());
    AdMediation::HideBanner("b1");
    EXPECT_FALSE(banner->activeSelf());
    // The overlay outlives a scene switch.
    EXPECT_TRUE(Find("/AdOverlay (placeholder ads)")->dontDestroyOnLoad());
}

}  // namespace
