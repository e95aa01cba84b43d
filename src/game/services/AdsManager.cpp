/*
 * Drives ads through SDK events. Awake hands over the settings and starts the SDK; its
 * initialisation event then subscribes the format handlers, requests the first interstitial and
 * creates the banner. After that the handlers keep things going: a closed ad or one that failed to
 * display asks for the next load at once, a failed load asks again after a growing wait. The unit
 * ids filled in by Awake are used by every request, so Awake has to run first.
 */
#include "services/AdsManager.h"

#include <cmath>

#include "common/GamePrefs.h"
#include "common/PrefKeys.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "flow/InGameManager.h"
#include "sdk/AdMediation.h"
#include "sdk/AdSettings.h"
#include "services/FacebookManager.h"
#include "services/TimeInterstitialShower.h"
#include "services/reporting/Sundial.h"

using sdk::AdMediation;

// BannerLoad, LoadInterstitial and LoadRewardedAd are also started by name through StartCoroutine
// and Invoke below, so a renamed entry needs the same change there.
void AdsManager::Reflect(engine::TypeBuilder<AdsManager>& t) {
    t.Field("interstitialAdUnitId", &AdsManager::interstitialAdUnitId)
        .Field("rewardedAdUnitId", &AdsManager::rewardedAdUnitId)
        .Field("bannerAdUnitId", &AdsManager::bannerAdUnitId)
        .Field("pannelLoading", &AdsManager::pannelLoading)
        .Field("retryAttempt_IS", &AdsManager::retryAttempt_IS)
        .Field("retryAttempt_RV", &AdsManager::retryAttempt_RV)
        .Method("ShowInterstitial", &AdsManager::ShowInterstitial)
        .Method("ShowRewardedVideo", &AdsManager::ShowRewardedVideo)
        .Method("ShowBanner", &AdsManager::ShowBanner)
        .Method("DestroyBanner", &AdsManager::DestroyBanner)
        .Method("LoadInterstitial", &AdsManager::LoadInterstitial)
        .Method("LoadRewardedAd", &AdsManager::LoadRewardedAd)
        .RoutineMethod("BannerLoad", &AdsManager::BannerLoad);
}

AdsManager::AdsManager() : m_delayTime0(0.5f) {}

// Clamps the count to 0..127 and raises 2 to it: 1 failure gives 2 s, 3 give 8 s, and a negative
// count is treated as 0 and gives 1 s.
float AdsManager::RetryDelay(int a_failures) {
    const int exponent = a_failures < 0 ? 0 : (a_failures > kMaxRetryExponent ? kMaxRetryExponent : a_failures);
    return std::ldexp(1.f, exponent);
}

void AdsManager::Awake() {
    const sdk::AdSettings& settings = sdk::AdSettings::Current();
    if (!settings.enabled) return;  // switched off, or the account settings were refused at load
    m_started = true;
    // The settings replace whatever unit ids the reflected fields held.
    interstitialAdUnitId = settings.interstitialUnit;
    rewardedAdUnitId = settings.rewardedUnit;
    bannerAdUnitId = settings.bannerUnit;

    // Subscribed before InitializeSdk, so the event cannot be missed even if it is raised during
    // that call.
    Listen(AdMediation::OnSdkInitializedEvent.get(), [this] { OnSdkInitialized(); });
    AdMediation::SetSdkKey(settings.sdkKey);
    AdMediation::SetUserId(Orvane::Sundial::CustomUserID());
    AdMediation::AttachTo(gameObject().scene().world());
    AdMediation::InitializeSdk();
    // An instance that is already set keeps its place; OnDestroy likewise clears the slot only
    // when it holds this manager.
    if (!instance) instance = this;
}

void AdsManager::OnDestroy() {
    // The listeners capture this, so they must be gone before the component is.
    Unsubscribe();
    if (instance == this) instance = nullptr;
}

// Runs the stored removers and resets both flags, so the Initialize methods could subscribe again.
// The initialisation listener goes too, and only Awake adds that one.
void AdsManager::Unsubscribe() {
    for (const auto& remove : m_removeListeners) remove();
    m_removeListeners.clear();
    m_interstitialSubscribed = false;
    m_rewardedSubscribed = false;
}

void AdsManager::OnSdkInitialized() {
    m_sdkReady = true;
    AdMediation::SetHasUserConsent(true);
    // Handlers go in before the first load, so its result finds them. The rewarded format is only
    // subscribed here; its first load is left to callers.
    InitializeInterstitialAds();
    InitializeRewardedAds();
    LoadInterstitial();
    InitializeBannerAds();
    StartCoroutine("BannerLoad");
}

engine::Routine AdsManager::BannerLoad() {
    // Waits the 0.5 s set in the constructor; the banner has been created by then, as
    // OnSdkInitialized does that before starting this routine.
    co_await m_delayTime0;
    ShowBanner();
}

// ---- requests -----------------------------------------------------------------------------

void AdsManager::SetLoadingPanel(bool a_isActive) {
    if (pannelLoading) pannelLoading->SetActive(a_isActive);
}

void AdsManager::ShowInterstitial() {
    if (AdMediation::IsInterstitialReady(interstitialAdUnitId)) {
        // The panel stays up until the hidden or the failed-to-display event takes it down.
        SetLoadingPanel(true);
        AdMediation::ShowInterstitial(interstitialAdUnitId);
    } else {
        // This call shows nothing; the load serves a later one.
        LoadInterstitial();
    }
}

void AdsManager::ShowRewardedVideo() {
    if (AdMediation::IsRewardedAdReady(rewardedAdUnitId)) AdMediation::ShowRewardedAd(rewardedAdUnitId);
    else LoadRewardedAd();
}

void AdsManager::ShowBanner() { AdMediation::ShowBanner(bannerAdUnitId); }
// Only hides the banner; nothing here undoes CreateBanner.
void AdsManager::DestroyBanner() { AdMediation::HideBanner(bannerAdUnitId); }
void AdsManager::LoadInterstitialAtFirst() { LoadInterstitial(); }
void AdsManager::LoadRewardedAdAtFirst() { LoadRewardedAd(); }
void AdsManager::LoadBannerAtFirst() { InitializeBannerAds(); }
void AdsManager::LoadInterstitial() { AdMediation::LoadInterstitial(interstitialAdUnitId); }
void AdsManager::LoadRewardedAd() { AdMediation::LoadRewardedAd(rewardedAdUnitId); }

void AdsManager::InitializeBannerAds() {
    AdMediation::CreateBanner(bannerAdUnitId, AdMediation::BannerPosition::BottomCenter);
}

void AdsManager::InitializeInterstitialAds() {
    if (m_interstitialSubscribed) return;  // one set of handlers, however often it is called
    m_interstitialSubscribed = true;
    Listen(AdMediation::OnInterstitialLoadedEvent.get(), [this](const std::string& u) { OnInterstitialLoadedEvent(u); });
    Listen(AdMediation::OnInterstitialLoadFailedEvent.get(),
        [this](const std::string& u, int e) { OnInterstitialFailedEvent(u, e); });
    Listen(AdMediation::OnInterstitialAdFailedToDisplayEvent.get(),
        [this](const std::string& u, int e) { InterstitialFailedToDisplayEvent(u, e); });
    Listen(AdMediation::OnInterstitialHiddenEvent.get(), [this](const std::string& u) { OnInterstitialDismissedEvent(u); });
}

void AdsManager::InitializeRewardedAds() {
    // A second set of handlers would call GoNextStage twice for one reward.
    if (m_rewardedSubscribed) return;
    m_rewardedSubscribed = true;
    Listen(AdMediation::OnRewardedAdLoadedEvent.get(), [this](const std::string& u) { OnRewardedAdLoadedEvent(u); });
    Listen(AdMediation::OnRewardedAdLoadFailedEvent.get(),
        [this](const std::string& u, int e) { OnRewardedAdFailedEvent(u, e); });
    Listen(AdMediation::OnRewardedAdFailedToDisplayEvent.get(),
        [this](const std::string& u, int e) { OnRewardedAdFailedToDisplayEvent(u, e); });
    Listen(AdMediation::OnRewardedAdDisplayedEvent.get(), [this](const std::string& u) { OnRewardedAdDisplayedEvent(u); });
    Listen(AdMediation::OnRewardedAdClickedEvent.get(), [this](const std::string& u) { OnRewardedAdClickedEvent(u); });
    Listen(AdMediation::OnRewardedAdHiddenEvent.get(), [this](const std::string& u) { OnRewardedAdDismissedEvent(u); });
    Listen(AdMediation::OnRewardedAdReceivedRewardEvent.get(),
        [this](const std::string& u, const std::string& l, int a) { OnRewardedAdReceivedRewardEvent(u, l, a); });
}

// ---- interstitial events ------------------------------------------------------------------

void AdsManager::OnInterstitialLoadedEvent(const std::string&) { retryAttempt_IS = 0; }

void AdsManager::OnInterstitialFailedEvent(const std::string&, int) {
    // Counted before the wait is worked out, so failures in a row wait 2, 4, then 8 s; a
    // successful load sets the count back to 0.
    if (retryAttempt_IS < INT_MAX) ++retryAttempt_IS;
    Invoke("LoadInterstitial", RetryDelay(retryAttempt_IS));
}

// No ad was seen, so the time gap and the interstitial total stay as they are.
void AdsManager::InterstitialFailedToDisplayEvent(const std::string&, int) {
    SetLoadingPanel(false);
    LoadInterstitial();
}

void AdsManager::OnInterstitialDismissedEvent(const std::string&) {
    SetLoadingPanel(false);
    // The gap is measured from the close, so time spent watching the ad does not count towards it.
    if (TimeInterstitialShower::instance) TimeInterstitialShower::instance->ResetTime();
    LoadInterstitial();
    if (InGameManager* game = InGameManager::uniqueInstance) {
        // Raised before it is saved and sent, so both carry the total with this ad included: 4
        // becomes 5, and 5 is stored and reported. Without a game manager nothing is counted.
        ++game->m_totalIsCount;
        GamePrefs::SetInt(PrefKeys::Total_IS_Count, game->m_totalIsCount);
        if (FacebookManager::instance) FacebookManager::instance->Ads_IS(game->m_realStageNum, game->m_totalIsCount);
    }
}

// ---- rewarded events ----------------------------------------------------------------------

void AdsManager::OnRewardedAdLoadedEvent(const std::string&) { retryAttempt_RV = 0; }

// Uses its own counter, so rewarded failures do not lengthen the interstitial's wait.
void AdsManager::OnRewardedAdFailedEvent(const std::string&, int) {
    if (retryAttempt_RV < INT_MAX) ++retryAttempt_RV;
    Invoke("LoadRewardedAd", RetryDelay(retryAttempt_RV));
}

void AdsManager::OnRewardedAdFailedToDisplayEvent(const std::string&, int) { LoadRewardedAd(); }
void AdsManager::OnRewardedAdDisplayedEvent(const std::string&) {}
void AdsManager::OnRewardedAdClickedEvent(const std::string&) {}
// Closing grants nothing; the skip comes only from the reward event.
void AdsManager::OnRewardedAdDismissedEvent(const std::string&) { LoadRewardedAd(); }

// Label and amount are ignored: any reward is worth one stage skip.
void AdsManager::OnRewardedAdReceivedRewardEvent(const std::string&, const std::string&, int) {
    // The gap restarts before the skip, so the interstitial check of GoNextStage finds it
    // not yet passed: no interstitial follows a skip.
    if (TimeInterstitialShower::instance) TimeInterstitialShower::instance->ResetTime();
    InGameManager* game = InGameManager::uniqueInstance;
    if (!game) return;
    // The stage number sent below is read after this call, so the event carries the value
    // GoNextStage leaves behind.
    game->GoNextStage();
    ++game->m_totalRvCount;
    GamePrefs::SetInt(PrefKeys::Total_RV_Count, game->m_totalRvCount);
    if (FacebookManager::instance) FacebookManager::instance->Ads_RV(game->m_realStageNum, game->m_totalRvCount);
}
