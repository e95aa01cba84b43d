/*
 * Passes the panel's enabling and its two button presses on to the ad services, looking up the
 * static instances at each call; while advertising is switched off there is no AdsManager instance
 * and its calls are skipped.
 */
#include "services/AdTestScript.h"

#include "services/AdsManager.h"
#include "services/TimeInterstitialShower.h"

void AdTestScript::Reflect(engine::TypeBuilder<AdTestScript>& t) {
    t.Method("OnClickIS", &AdTestScript::OnClickIS).Method("OnClickRV", &AdTestScript::OnClickRV);
}

void AdTestScript::OnEnable() {
    AdsManager* ads = AdsManager::instance;
    if (!ads) return;
    ads->InitializeBannerAds();
    ads->LoadInterstitial();
    ads->LoadRewardedAd();
    ads->ShowBanner();
}

void AdTestScript::OnClickIS() {
    if (TimeInterstitialShower::instance) TimeInterstitialShower::instance->CheckTimeAndShowInterstitial();
}

void AdTestScript::OnClickRV() {
    if (AdsManager::instance) AdsManager::instance->ShowRewardedVideo();
}
