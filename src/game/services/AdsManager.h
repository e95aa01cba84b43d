#pragma once
// Owns the ad mediation SDK: starts it, loads the three formats with a doubling retry, shows
// them on request, and handles the SDK's events (counters, app events, the rewarded skip).
// It starts nothing when advertising is switched off or the account settings are bad; callers
// then find no instance.
#include "engine/core/WorldLocal.h"
#include <climits>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeRegistry.h"

namespace engine { class GameObject; }

class AdsManager : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<AdsManager>& t);

    AdsManager();

    static inline engine::WorldLocal<AdsManager*> instance{nullptr};

    std::string interstitialAdUnitId;
    std::string rewardedAdUnitId;
    std::string bannerAdUnitId;
    engine::GameObject* pannelLoading = nullptr;
    int retryAttempt_IS = 0;
    int retryAttempt_RV = 0;

    // Largest exponent of the retry wait: 2^127 s is still a finite float and far beyond any
    // run, so a failure count of any size gives a finite wait. Counters stop at INT_MAX.
    static constexpr int kMaxRetryExponent = 127;
    // Seconds to wait before the next load after `a_failures` failures in a row: 2^a_failures.
    static float RetryDelay(int a_failures);

    void Awake() override;
    void OnDestroy() override;

    void ShowInterstitial();
    void ShowRewardedVideo();
    void ShowBanner();
    void DestroyBanner();
    void LoadInterstitialAtFirst();
    void LoadRewardedAdAtFirst();
    void LoadBannerAtFirst();
    void InitializeInterstitialAds();
    void InitializeRewardedAds();
    void InitializeBannerAds();

    // True once the SDK reported its initialisation to this manager.
    bool sdkReady() const { return m_sdkReady; }

private:
    friend class AdTestScript;

    void LoadInterstitial();
    void LoadRewardedAd();
    void OnSdkInitialized();
    engine::Routine BannerLoad();

    void OnInterstitialLoadedEvent(const std::string& a_adUnitId);
    void OnInterstitialFailedEvent(const std::string& a_adUnitId, int a_errorCode);
    void InterstitialFailedToDisplayEvent(const std::string& a_adUnitId, int a_errorCode);
    void OnInterstitialDismissedEvent(const std::string& a_adUnitId);
    void OnRewardedAdLoadedEvent(const std::string& a_adUnitId);
    void OnRewardedAdFailedEvent(const std::string& a_adUnitId, int a_errorCode);
    void OnRewardedAdFailedToDisplayEvent(const std::string& a_adUnitId, int a_errorCode);
    void OnRewardedAdDisplayedEvent(const std::string& a_adUnitId);
    void OnRewardedAdClickedEvent(const std::string& a_adUnitId);
    void OnRewardedAdDismissedEvent(const std::string& a_adUnitId);
    void OnRewardedAdReceivedRewardEvent(const std::string& a_adUnitId, const std::string& a_label, int a_amount);

    void SetLoadingPanel(bool a_isActive);
    void Unsubscribe();
    // Adds the listener and remembers how to take it off again in Unsubscribe.
    template <class Event, class Fn> void Listen(Event& a_event, Fn&& a_fn) {
        const int id = a_event.AddListener(std::forward<Fn>(a_fn));
        m_removeListeners.push_back([&a_event, id] { a_event.RemoveListener(id); });
    }

    engine::WaitForSeconds m_delayTime0;
    bool m_started = false;
    bool m_sdkReady = false;
    bool m_interstitialSubscribed = false;
    bool m_rewardedSubscribed = false;
    std::vector<std::function<void()>> m_removeListeners;
};
