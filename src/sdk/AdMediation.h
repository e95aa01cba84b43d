#pragma once
// Stand-in for the ad mediation SDK: interstitials, rewarded videos and a banner, each per ad
// unit id, with the SDK's events. Everything runs on the main thread; events are delivered from
// the frame (the mediation's pump runs after the updates), never from inside a call.
//
// Two backends:
//   Desktop  a clearly labelled placeholder ad drawn by the interface layer over the game (an
//            interstitial with a close button after a few seconds, a rewarded video with a
//            countdown and then the grant, a banner strip at the bottom centre); loads take a
//            set latency and fail at a set rate, so the whole flow and its retries can be seen.
//   Scripted loads, failures, displays and closes happen when the caller says (tests), or, with
//            autoRespond, each request is answered at the next frame (headless runs): no clock,
//            no randomness, so runs stay byte-identical.
// The SDK key is kept but never written anywhere.
#include "engine/core/WorldLocal.h"
#include <memory>
#include <string>

#include "engine/ui/UiEvent.h"

namespace engine { class World; }

namespace sdk {

class AdBackend;
class ScriptedAdBackend;

class AdMediation {
public:
    enum class Backend { Scripted, Desktop };
    enum class BannerPosition { BottomCenter, TopCenter };

    struct DesktopOptions {
        float loadLatencySeconds = 1.5f;  // real seconds from a load request to its answer
        float failureRate = 0.f;          // 0..1: share of loads that fail
        float interstitialCloseAfter = 3.f;  // seconds before the close button appears
        float rewardedSeconds = 5.f;         // countdown before the reward is granted
        unsigned seed = 1;
    };

    // Replaces the backend (and forgets loaded ads, the banner and the initialisation).
    static void UseScripted(bool autoRespond);
    static void UseDesktop(const DesktopOptions& options);
    static Backend backend();
    // The scripted backend, when it is the one in use (null otherwise).
    static ScriptedAdBackend* scripted();

    // ---- the SDK's calls ----
    static void SetSdkKey(const std::string& key);
    static bool hasSdkKey();
    static void SetUserId(const std::string& id);
    static const std::string& userId();
    // Answers with OnSdkInitializedEvent from a later frame.
    static void InitializeSdk();
    static bool isInitialized();
    static void SetHasUserConsent(bool consent);
    static bool hasUserConsent();

    static void LoadInterstitial(const std::string& adUnitId);
    static bool IsInterstitialReady(const std::string& adUnitId);
    static void ShowInterstitial(const std::string& adUnitId);
    static void LoadRewardedAd(const std::string& adUnitId);
    static bool IsRewardedAdReady(const std::string& adUnitId);
    static void ShowRewardedAd(const std::string& adUnitId);
    static void CreateBanner(const std::string& adUnitId, BannerPosition position);
    static void ShowBanner(const std::string& adUnitId);
    static void HideBanner(const std::string& adUnitId);
    static bool isBannerShown();

    // Runs the backend once a frame in `world` (added on first use of a backend there).
    static void AttachTo(engine::World& world);
    // One step of `realSeconds`: due answers, countdowns, queued events.
    static void Pump(float realSeconds);

    // ---- the SDK's events (each world has its own listeners) ----
    static inline engine::WorldLocal<engine::UiEvent<>> OnSdkInitializedEvent;
    static inline engine::WorldLocal<engine::UiEvent<const std::string&>> OnInterstitialLoadedEvent;
    static inline engine::WorldLocal<engine::UiEvent<const std::string&, int>> OnInterstitialLoadFailedEvent;
    static inline engine::WorldLocal<engine::UiEvent<const std::string&, int>> OnInterstitialAdFailedToDisplayEvent;
    static inline engine::WorldLocal<engine::UiEvent<const std::string&>> OnInterstitialHiddenEvent;
    static inline engine::WorldLocal<engine::UiEvent<const std::string&>> OnRewardedAdLoadedEvent;
    static inline engine::WorldLocal<engine::UiEvent<const std::string&, int>> OnRewardedAdLoadFailedEvent;
    static inline engine::WorldLocal<engine::UiEvent<const std::string&, int>> OnRewardedAdFailedToDisplayEvent;
    static inline engine::WorldLocal<engine::UiEvent<const std::string&>> OnRewardedAdDisplayedEvent;
    static inline engine::WorldLocal<engine::UiEvent<const std::string&>> OnRewardedAdClickedEvent;
    static inline engine::WorldLocal<engine::UiEvent<const std::string&>> OnRewardedAdHiddenEvent;
    // Reward label and amount.
    static inline engine::WorldLocal<engine::UiEvent<const std::string&, const std::string&, int>> OnRewardedAdReceivedRewardEvent;

    // Error codes the stand-in reports.
    static constexpr int kErrorNoFill = 204;
    static constexpr int kErrorNotReady = -24;
    static constexpr int kErrorNetwork = -1000;
};

}  // namespace sdk
