// The ad manager on its own: start-up order, the doubling retry, the strict time gate, the
// interstitial's events and the account settings' checks.
#include <climits>
#include <cmath>

#include "AdsFixture.h"
#include "GameTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/tween/TweenManager.h"
#include "services/AdsManager.h"
#include "services/TimeInterstitialShower.h"

namespace {

using namespace adtest;

// Plays the ad manager and the interstitial timer against a scripted ad backend: the test gives
// the SDK's answers by hand (initialised, loaded, failed, closed) and then reads the request
// counts, the loading panel and the timer's lastShown. Requests go from the manager through
// sdk::AdMediation to the backend, and the answers come back as events the manager listens to.
// Nothing is loaded until initialisation has been answered. Waits are played out as frames of the
// test's own world, so no test sleeps. The AdSettings tests stand apart: they check how account
// values are accepted or refused, and that a switched-off manager stays idle.
constexpr float kFrame = 1.f / 60.f;

class AdsAlone : public AdsFixture {
protected:
    // The base SetUp has to run first: it enables the ad settings and installs the scripted
    // backend, and a manager added while advertising is off never becomes AdsManager::instance.
    // The panel starts inactive, so a test that finds it active knows a show did it.
    void SetUp() override {
        AdsFixture::SetUp();
        RegisterGameTypes();
        engine::TweenManager::Of(world);
        engine::Scene& s = world.scene();
        s.BeginBuild();
        engine::GameObject& o = s.CreateObject("Ads");
        ads = o.AddComponent<AdsManager>();
        shower = o.AddComponent<TimeInterstitialShower>();
        panel = &s.CreateObject("Loading");
        panel->SetActive(false);
        ads->pannelLoading = panel;
        s.EndBuild();
    }
    void Tick(int frames = 1) {
        for (int i = 0; i < frames; ++i) world.Tick(kFrame);
    }
    // Rounds to the nearest frame instead of truncating, because kFrame as a float is slightly
    // more than 1/60: 0.45 s divides to just under 27 and would otherwise lose a frame.
    void TickSeconds(double s) { Tick(int(std::lround(s / kFrame))); }
    // Initialised, both full-screen formats loaded.
    void Ready() {
        Ads().CompleteInitialize();
        Ads().CompleteLoad(Format::Interstitial, kIS);
        // No rewarded load has been requested at this point; the backend reports one as loaded all
        // the same. Tests that call Ready therefore start with a rewarded request count of 0.
        Ads().CompleteLoad(Format::Rewarded, kRV);
    }

    engine::World world;
    AdsManager* ads = nullptr;
    TimeInterstitialShower* shower = nullptr;
    engine::GameObject* panel = nullptr;
};

// Checks the order of start-up: before the SDK answers, the only request is "init" and consent is
// unset; the answer sets consent, loads the interstitial and creates the banner.
TEST_F(AdsAlone, StartsTheSdkAndOnItsAnswerLoadsTheInterstitialAndShowsTheBanner) {
    EXPECT_EQ(AdsManager::instance, ads);
    EXPECT_TRUE(sdk::AdMediation::hasSdkKey());
    EXPECT_EQ(sdk::AdMediation::userId(), Orvane::Sundial::CustomUserID());  // the reporting package's user id
    EXPECT_EQ(ads->interstitialAdUnitId, kIS);
    ASSERT_EQ(Ads().requests(), std::vector<std::string>{"init"});
    EXPECT_FALSE(sdk::AdMediation::hasUserConsent());
    Ads().CompleteInitialize();
    EXPECT_TRUE(sdk::AdMediation::hasUserConsent());
    // The rewarded video is not loaded here: the game flow asks for it.
    EXPECT_EQ(Ads().requests(), (std::vector<std::string>{"init", "load IS " + kIS, "banner " + kBN}));
    EXPECT_FALSE(sdk::AdMediation::isBannerShown());
    // The banner is created at once but shown about half a second later. 27 frames (0.45 s) are
    // too few, and the 6 more that make 0.55 s are enough.
    TickSeconds(0.45);
    EXPECT_FALSE(sdk::AdMediation::isBannerShown());
    TickSeconds(0.1);
    EXPECT_TRUE(sdk::AdMediation::isBannerShown());
}

// A second set of listeners would handle one ad event twice, for instance loading two ads after
// one close, so repeated Initialize calls must leave each count at 1. Destroying the manager must
// bring the counts to 0, since the events outlive it and would otherwise call into a dead object.
TEST_F(AdsAlone, ItsEventHandlersAreAddedOnceAndLeaveWithIt) {
    using sdk::AdMediation;
    Ads().CompleteInitialize();
    ads->InitializeInterstitialAds();  // asked again: still one set
    ads->InitializeRewardedAds();
    ads->InitializeRewardedAds();
    const int counts[] = {AdMediation::OnSdkInitializedEvent->listenerCount(),
                          AdMediation::OnInterstitialLoadedEvent->listenerCount(),
                          AdMediation::OnInterstitialHiddenEvent->listenerCount(),
                          AdMediation::OnRewardedAdLoadedEvent->listenerCount(),
                          AdMediation::OnRewardedAdReceivedRewardEvent->listenerCount()};
    for (int n : counts) EXPECT_EQ(n, 1);
    world.scene().DestroyImmediate(ads->gameObject());
    EXPECT_EQ(AdsManager::instance, nullptr);
    const int after[] = {AdMediation::OnSdkInitializedEvent->listenerCount(),
                         AdMediation::OnInterstitialLoadedEvent->listenerCount(),
                         AdMediation::OnInterstitialLoadFailedEvent->listenerCount(),
                         AdMediation::OnInterstitialAdFailedToDisplayEvent->listenerCount(),
                         AdMediation::OnInterstitialHiddenEvent->listenerCount(),
                         AdMediation::OnRewardedAdLoadedEvent->listenerCount(),
                         AdMediation::OnRewardedAdLoadFailedEvent->listenerCount(),
                         AdMediation::OnRewardedAdFailedToDisplayEvent->listenerCount(),
                         AdMediation::OnRewardedAdDisplayedEvent->listenerCount(),
                         AdMediation::OnRewardedAdClickedEvent->listenerCount(),
                         AdMediation::OnRewardedAdHiddenEvent->listenerCount(),
                         AdMediation::OnRewardedAdReceivedRewardEvent->listenerCount()};
    for (int n : after) EXPECT_EQ(n, 0);
    // An event after the manager is gone reaches nothing.
    Ads().CompleteLoad(Format::Interstitial, kIS);
}

// The wait is 2 to the power of the failure count, held at 2^127. The next power, 2^128, is beyond
// the range of a float and would become infinity, a retry that never comes. Powers of two are
// exact in a float, so plain equality is enough here.
TEST_F(AdsAlone, RetryWaitsDoubleWithEveryFailureAndNeverOverflow) {
    const std::pair<int, float> cases[] = {{1, 2.f}, {2, 4.f}, {4, 16.f}, {5, 32.f}, {10, 1024.f}, {127, std::ldexp(1.f, 127)}};
    for (const auto& [failures, wait] : cases) EXPECT_EQ(AdsManager::RetryDelay(failures), wait) << failures;
    for (int failures : {128, 1024, INT_MAX}) {
        EXPECT_TRUE(std::isfinite(AdsManager::RetryDelay(failures))) << failures;
        EXPECT_EQ(AdsManager::RetryDelay(failures), std::ldexp(1.f, 127));
    }
    // A counter at its top stays there.
    Ads().CompleteInitialize();
    // One more increment from INT_MAX would be signed overflow, which is undefined, so the count
    // has to saturate.
    ads->retryAttempt_IS = INT_MAX;
    Ads().FailLoad(Format::Interstitial, kIS);
    EXPECT_EQ(ads->retryAttempt_IS, INT_MAX);
}

// Checks the retry timing from both sides: a tenth of a second before the wait ends no new request
// may exist, and a tenth after it there must be exactly one more.
TEST_F(AdsAlone, FiveFailuresInARowWaitThirtyTwoSecondsAndASuccessStartsOver) {
    Ads().CompleteInitialize();
    ASSERT_EQ(Ads().loadRequests(Format::Interstitial), 1);
    // Failures 1..4 retry after 2, 4, 8 and 16 s.
    for (int failure = 1; failure <= 4; ++failure) {
        Ads().FailLoad(Format::Interstitial, kIS);
        EXPECT_EQ(ads->retryAttempt_IS, failure);
        // Initialisation made request 1, so after failure n the count is still n until the retry
        // makes it n + 1. For n = 3 the wait is 8 s: at 7.9 s there are 3 requests, at 8.1 s there
        // are 4.
        TickSeconds(std::ldexp(1.0, failure) - 0.1);
        EXPECT_EQ(Ads().loadRequests(Format::Interstitial), failure) << "too early after failure " << failure;
        TickSeconds(0.2);
        EXPECT_EQ(Ads().loadRequests(Format::Interstitial), failure + 1) << "late after failure " << failure;
    }
    Ads().FailLoad(Format::Interstitial, kIS);
    EXPECT_EQ(ads->retryAttempt_IS, 5);
    TickSeconds(31.9);
    EXPECT_EQ(Ads().loadRequests(Format::Interstitial), 5);
    TickSeconds(0.2);
    EXPECT_EQ(Ads().loadRequests(Format::Interstitial), 6);
    Ads().CompleteLoad(Format::Interstitial, kIS);
    EXPECT_EQ(ads->retryAttempt_IS, 0);
    // The rewarded video keeps its own count.
    Ads().FailLoad(Format::Rewarded, kRV);
    // The interstitial's success must not clear this count, nor this failure raise the other. The
    // retry after 2 s is the first rewarded request of the test.
    EXPECT_EQ(ads->retryAttempt_RV, 1);
    EXPECT_EQ(ads->retryAttempt_IS, 0);
    TickSeconds(2.1);
    EXPECT_EQ(Ads().loadRequests(Format::Rewarded), 1);
}

TEST_F(AdsAlone, TheGateIsStrictAndMeasuresRealTime) {
    Ready();
    Tick();
    struct Case {
        float interval, lastShown;
        bool shows;
    };
    // "now" is 100 s of real time in every case.
    const Case cases[] = {
        {0.f, 99.f, true},     // unset: every check
        {0.f, 100.f, false},   // unset, but no time at all has passed
        {30.f, 70.f, false},   // exactly the interval
        {30.f, 80.f, false},   // less
        {30.f, 69.5f, true},   // more
    };
    for (const Case& c : cases) {
        // A case that showed an ad has used it up, while a refused one leaves it ready. Topping up
        // only when needed makes sure that a missing show comes from the gate and not from a
        // missing ad.
        if (!sdk::AdMediation::IsInterstitialReady(kIS)) Ads().CompleteLoad(Format::Interstitial, kIS);
        const int before = Ads().showRequests(Format::Interstitial);
        // The clock and lastShown are set again in each round, because closing the previous ad
        // restarted the gap.
        world.time.unscaledTime = 100.0;
        shower->interval = c.interval;
        shower->lastShown = c.lastShown;
        shower->CheckTimeAndShowInterstitial();
        EXPECT_EQ(Ads().showRequests(Format::Interstitial) - before, c.shows ? 1 : 0)
            << "interval " << c.interval << ", last " << c.lastShown;
        // The loading panel goes up together with the show request, so a refused check must leave
        // it hidden.
        EXPECT_EQ(panel->activeSelf(), c.shows);
        if (c.shows) Ads().Close(Format::Interstitial, kIS);
        EXPECT_FALSE(panel->activeSelf());
    }
    // A paused game clock does not stop the gap.
    Ads().CompleteLoad(Format::Interstitial, kIS);
    // With timeScale at 0 the scaled clock stands still, yet 66 frames carry unscaledTime 1.1 s
    // on, past the 1 s interval. A gate that read scaled time would refuse this show.
    shower->interval = 1.f;
    shower->ResetTime();
    world.time.timeScale = 0.f;
    TickSeconds(1.1);
    shower->CheckTimeAndShowInterstitial();
    EXPECT_TRUE(Ads().showing(Format::Interstitial));
}

// The gap is long over (49 s against 10), so the gate passes and only the missing ad stops the
// show. lastShown must stay as it was: restarting it here would make the player's next ad wait a
// full interval although none was seen.
TEST_F(AdsAlone, ACheckWithNoAdReadyOnlyLoadsAndRestartsNothing) {
    Ads().CompleteInitialize();
    Tick();
    world.time.unscaledTime = 50.0;
    shower->interval = 10.f;
    shower->lastShown = 1.f;
    const int loads = Ads().loadRequests(Format::Interstitial);
    shower->CheckTimeAndShowInterstitial();
    EXPECT_EQ(Ads().showRequests(Format::Interstitial), 0);
    EXPECT_EQ(Ads().loadRequests(Format::Interstitial), loads + 1);
    EXPECT_FLOAT_EQ(shower->lastShown, 1.f);
    EXPECT_FALSE(panel->activeSelf());
}

// The panel is raised by the show itself, so a display failure has to lower it again or it would
// stay over the game. The failed ad is spent, which is why a new load follows at once.
TEST_F(AdsAlone, AFailedDisplayHidesTheLoadingPanelAndLoadsAgain) {
    Ready();
    ads->ShowInterstitial();
    ASSERT_TRUE(panel->activeSelf());
    const int loads = Ads().loadRequests(Format::Interstitial);
    Ads().FailDisplay(Format::Interstitial, kIS);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(Ads().loadRequests(Format::Interstitial), loads + 1);
    // A rewarded video that fails to display, or closes, is loaded again too.
    ads->ShowRewardedVideo();
    Ads().FailDisplay(Format::Rewarded, kRV);
    // Ready completed the first video without a request, so this 1 is the reload after the
    // failure.
    EXPECT_EQ(Ads().loadRequests(Format::Rewarded), 1);
}

// Both shows are asked for after initialisation but before any load has completed. The panel must
// stay down, as no closing or failing ad would follow to lower it.
TEST_F(AdsAlone, AShowWithNothingReadyBecomesALoad) {
    Ads().CompleteInitialize();
    ads->ShowRewardedVideo();
    ads->ShowInterstitial();
    EXPECT_EQ(Ads().showRequests(Format::Rewarded), 0);
    EXPECT_EQ(Ads().showRequests(Format::Interstitial), 0);
    EXPECT_EQ(Ads().loadRequests(Format::Rewarded), 1);
    EXPECT_FALSE(panel->activeSelf());
}

// The gap is measured from the moment the ad closes, not from when it was opened, so time spent
// watching does not count towards the next one.
TEST_F(AdsAlone, AClosedInterstitialRestartsTheGapAndLoadsTheNext) {
    Ready();
    TickSeconds(2.0);
    ads->ShowInterstitial();
    const int loads = Ads().loadRequests(Format::Interstitial);
    Ads().Close(Format::Interstitial, kIS);
    EXPECT_FLOAT_EQ(shower->lastShown, float(world.time.unscaledTime));
    EXPECT_EQ(Ads().loadRequests(Format::Interstitial), loads + 1);
    EXPECT_FALSE(panel->activeSelf());
}

TEST(AdSettings, AccountValuesAreCheckedAndNeverQuoted) {
    // 80 letters and 6 more characters make the 86 that a valid key has here, and the tail covers
    // the dash, the underscore, digits and lower case.
    const std::string goodKey = std::string(80, 'A') + "-_09az";
    struct Case {
        std::string key, is, rv, bn;
        std::string problemKey;  // "" when all are good
    };
    // Each bad row breaks one rule: a key of 85 characters, a key of 86 with a character outside
    // the set, an empty key, a unit id in upper-case hex, one of 15 digits, and one with a "g".
    const Case cases[] = {
        {goodKey, "0123456789abcdef", "fedcba9876543210", "00112233445566ff", ""},
        {goodKey.substr(1), "0123456789abcdef", "fedcba9876543210", "00112233445566ff", "ads.sdk_key"},
        {goodKey.substr(1) + "!", "0123456789abcdef", "fedcba9876543210", "00112233445566ff", "ads.sdk_key"},
        {"", "0123456789abcdef", "fedcba9876543210", "00112233445566ff", "ads.sdk_key"},
        {goodKey, "0123456789ABCDEF", "fedcba9876543210", "00112233445566ff", "ads.interstitial_unit"},
        {goodKey, "0123456789abcdef", "fedcba987654321", "00112233445566ff", "ads.rewarded_unit"},
        {goodKey, "0123456789abcdef", "fedcba9876543210", "00112233445566fg", "ads.banner_unit"},
    };
    for (const Case& c : cases) {
        sdk::ServicesSettings s;
        ASSERT_TRUE(s.Set("ads.sdk_key", c.key));
        ASSERT_TRUE(s.Set("ads.interstitial_unit", c.is));
        ASSERT_TRUE(s.Set("ads.rewarded_unit", c.rv));
        ASSERT_TRUE(s.Set("ads.banner_unit", c.bn));
        ASSERT_TRUE(s.Set("ads.interval", 45));
        std::vector<std::string> problems;
        const sdk::AdSettings a = sdk::AdSettings::From(s, problems);
        EXPECT_EQ(a.enabled, c.problemKey.empty()) << c.problemKey;
        if (c.problemKey.empty()) {
            EXPECT_TRUE(problems.empty());
            EXPECT_EQ(a.interval, 45.f);
            continue;
        }
        ASSERT_EQ(problems.size(), 1u) << c.problemKey;
        // rfind with position 0 can match only at the start, so this checks that the message
        // begins with the name of the setting at fault.
        EXPECT_EQ(problems[0].rfind(c.problemKey + ":", 0), 0u) << problems[0];
        EXPECT_NE(problems[0].find("advertising stays off"), std::string::npos);
        // An empty string is found in any text, so the check for a quoted key would fail for the
        // row without one.
        if (!c.key.empty()) {
            EXPECT_EQ(problems[0].find(c.key), std::string::npos) << "the key was quoted";
        }
    }
    // Switched off, nothing is needed and nothing is said.
    sdk::ServicesSettings off;
    ASSERT_TRUE(off.Set("ads.enabled", false));
    std::vector<std::string> problems;
    EXPECT_FALSE(sdk::AdSettings::From(off, problems).enabled);
    EXPECT_TRUE(problems.empty());
    // Gaps below zero are refused by the settings file itself.
    EXPECT_FALSE(off.Set("ads.interval", -1));
}

// Does not use AdsFixture, because that fixture switches advertising on. The manager must neither
// register itself as the instance nor send even the "init" request.
TEST(AdSettings, SwitchedOffTheManagerStartsNothing) {
    engine::log::SetStderr(false);
    RegisterGameTypes();
    engine::World world;
    sdk::AdMediation::UseScripted(false);
    ASSERT_FALSE(sdk::AdSettings::Current().enabled) << "a fresh world's ad settings are off";
    engine::GameObject& o = world.scene().CreateObject("Ads");
    o.AddComponent<AdsManager>();
    EXPECT_EQ(AdsManager::instance, nullptr);
    EXPECT_TRUE(sdk::AdMediation::scripted()->requests().empty());
}

}  // namespace
