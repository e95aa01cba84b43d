// Ads in the game flow: the first loads at stage ready, the banner's steps, the rewarded skip
// with its app events, and no interstitial right after a skip.
#include <string>
#include <variant>
#include <vector>

#include "AdsFixture.h"
#include "GameTestWorld.h"
#include "engine/core/GameObject.h"
#include "flow/InGameManager.h"
#include "services/AdsManager.h"
#include "services/FacebookManager.h"
#include "services/Retention.h"
#include "services/TimeInterstitialShower.h"

namespace {

using namespace adtest;

int Param(const sdk::SocialSdk::Record& r, const std::string& name) {
    for (const auto& [k, v] : r.parameters)
        if (k == name) return std::holds_alternative<int>(v) ? std::get<int>(v) : int(std::get<bool>(v));
    return -1;
}

class AdsInPlay : public AdsFixture {
protected:
    void SetUp() override {
        w = std::make_unique<GameTestWorld>();  // first: the stand-ins are set up in its world
        AdsFixture::SetUp();
        sdk::SocialSdk::SetRecording(true);  // these tests read the events the game sent
        ASSERT_TRUE(w->LoadStage());
        engine::Scene& s = w->world.scene();
        s.BeginBuild();
        engine::GameObject& o = s.CreateObject("Ads");
        auto* retention = o.AddComponent<Retention>();
        o.AddComponent<FacebookManager>()->Retention = retention;
        ads = o.AddComponent<AdsManager>();
        shower = o.AddComponent<TimeInterstitialShower>();
        shower->interval = 30.f;
        s.EndBuild();
        w->game().m_adPrepare = true;
    }
    std::vector<std::string> EventNames() const {
        std::vector<std::string> names;
        for (const auto& r : sdk::SocialSdk::Events()) names.push_back(r.name);
        return names;
    }

    std::unique_ptr<GameTestWorld> w;
    AdsManager* ads = nullptr;
    TimeInterstitialShower* shower = nullptr;
};

TEST_F(AdsInPlay, StageReadyAsksForTheFirstLoadsOncePerLaunch) {
    w->StoreProgress(2, 2);
    Ads().CompleteInitialize();
    w->TickSeconds(1.f);
    EXPECT_EQ(w->prefs.GetInt("AdIS"), 1);
    EXPECT_EQ(w->prefs.GetInt("AdRV"), 1);
    // One interstitial load from the SDK's start, one from the first stage ready; the rewarded
    // video's first load comes from the stage ready alone.
    EXPECT_EQ(Ads().loadRequests(Format::Interstitial), 2);
    EXPECT_EQ(Ads().loadRequests(Format::Rewarded), 1);
    w->game().NextStage();
    w->TickSeconds(1.f);
    EXPECT_EQ(Ads().loadRequests(Format::Interstitial), 2);
    EXPECT_EQ(Ads().loadRequests(Format::Rewarded), 1);
    // The quit path forgets them for the next launch.
    w->world.Quit();
    EXPECT_FALSE(w->prefs.HasKey("AdIS"));
    EXPECT_FALSE(w->prefs.HasKey("AdRV"));
    EXPECT_FALSE(w->prefs.HasKey("AdBN"));
}

TEST_F(AdsInPlay, TheFirstClearsCreateThenShowTheBanner) {
    w->StoreProgress(2, 2);
    Ads().CompleteInitialize();
    w->TickSeconds(1.f);
    sdk::AdMediation::HideBanner(kBN);  // as if the start-up show had not happened
    Ads().ClearRequests();
    w->game().GoNextStage();
    EXPECT_EQ(w->prefs.GetInt("AdBN"), 1);
    EXPECT_EQ(Ads().requests().front(), "banner " + kBN);
    w->game().GoNextStage();
    EXPECT_EQ(w->prefs.GetInt("AdBN"), 2);
    EXPECT_TRUE(sdk::AdMediation::isBannerShown());
    Ads().ClearRequests();
    w->game().GoNextStage();
    for (const std::string& r : Ads().requests()) EXPECT_EQ(r.rfind("banner", 0), std::string::npos) << r;
}

TEST_F(AdsInPlay, ARewardedSkipSendsClearThenAdsRvWithTheNextStageAndNoInterstitial) {
    w->StoreProgress(7, 7);
    Ads().CompleteInitialize();
    ASSERT_TRUE(w->RunToStart());
    Ads().CompleteLoad(Format::Interstitial, kIS);
    Ads().CompleteLoad(Format::Rewarded, kRV);
    // Long past the gap: an interstitial would be due at the next check.
    shower->lastShown = -1000.f;
    const std::size_t before = sdk::SocialSdk::Events().size();

    ads->ShowRewardedVideo();  // what the skip button does
    ASSERT_TRUE(Ads().showing(Format::Rewarded));
    Ads().Grant(kRV);
    EXPECT_EQ(w->game().m_realStageNum, 8);
    EXPECT_EQ(w->game().m_totalRvCount, 1);
    EXPECT_EQ(w->prefs.GetInt("Total_RV_Count"), 1);
    EXPECT_EQ(Ads().showRequests(Format::Interstitial), 0);
    EXPECT_TRUE(sdk::AdMediation::IsInterstitialReady(kIS));

    const auto& events = sdk::SocialSdk::Events();
    ASSERT_GE(events.size(), before + 2);
    std::vector<std::string> after;
    for (std::size_t i = before; i < events.size(); ++i) after.push_back(events[i].name);
    ASSERT_EQ(after[0], "clear");
    EXPECT_EQ(Param(events[before], "stage"), 7);
    ASSERT_EQ(after[1], "Ads_RV");
    EXPECT_EQ(Param(events[before + 1], "stage"), 8);
    EXPECT_EQ(Param(events[before + 1], "RV_totalCount"), 1);

    // Closing the video loads the next one; the skipped-to stage plays normally.
    Ads().Close(Format::Rewarded, kRV);
    EXPECT_EQ(Ads().loadRequests(Format::Rewarded), 2);
    w->TickSeconds(1.f);
    EXPECT_EQ(Ads().showRequests(Format::Interstitial), 0);
}

TEST_F(AdsInPlay, AClosedInterstitialCountsAndReportsTheStage) {
    w->StoreProgress(6, 6);
    shower->interval = 0.f;
    Ads().CompleteInitialize();
    Ads().CompleteLoad(Format::Interstitial, kIS);
    w->TickSeconds(1.f);  // the stage entry's check shows it
    ASSERT_TRUE(Ads().showing(Format::Interstitial));
    Ads().Close(Format::Interstitial, kIS);
    EXPECT_EQ(w->game().m_totalIsCount, 1);
    EXPECT_EQ(w->prefs.GetInt("Total_IS_Count"), 1);
    const auto& last = sdk::SocialSdk::Events().back();
    EXPECT_EQ(last.name, "Ads_IS");
    EXPECT_EQ(Param(last, "stage"), 6);
    EXPECT_EQ(Param(last, "IS_totalCount"), 1);
}

TEST_F(AdsInPlay, BelowStageFiveNoInterstitialIsAskedFor) {
    w->StoreProgress(4, 4);
    shower->interval = 0.f;
    Ads().CompleteInitialize();
    Ads().CompleteLoad(Format::Interstitial, kIS);
    w->TickSeconds(1.f);
    w->game().ResetGame();
    EXPECT_EQ(Ads().showRequests(Format::Interstitial), 0);
    w->game().GoNextStage();  // now stage 5: the clear asks
    EXPECT_EQ(Ads().showRequests(Format::Interstitial), 1);
}

}  // namespace
