/*
 * Compares the unscaled world time since a stored moment with the gap and, once it is exceeded,
 * asks the ads manager for an interstitial. Asking does not restart the gap: until ResetTime runs,
 * later checks pass too.
 */
#include "services/TimeInterstitialShower.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "sdk/AdSettings.h"
#include "sdk/ServicesSettings.h"
#include "services/AdsManager.h"

void TimeInterstitialShower::Reflect(engine::TypeBuilder<TimeInterstitialShower>& t) {
    t.Field("interval", &TimeInterstitialShower::interval)
        .Field("lastShown", &TimeInterstitialShower::lastShown)
        .Method("CheckTimeAndShowInterstitial", &TimeInterstitialShower::CheckTimeAndShowInterstitial)
        .Method("ResetTime", &TimeInterstitialShower::ResetTime);
}

void TimeInterstitialShower::Awake() {
    // The account's settings name the gap; without one the scene's value stays.
    if (sdk::ServicesSettings::Current().Has("ads.interval")) interval = sdk::AdSettings::Current().interval;
    // The first one awake keeps the slot; a later one still works but is not reachable through
    // instance.
    if (!instance) instance = this;
}

void TimeInterstitialShower::Start() { lastShown = Now(); }

void TimeInterstitialShower::OnDestroy() {
    if (instance == this) instance = nullptr;
}

float TimeInterstitialShower::Now() const { return float(gameObject().scene().world().time.unscaledTime); }

void TimeInterstitialShower::CheckTimeAndShowInterstitial() {
    // The comparison is strict: with interval 30 and lastShown 100, a check at 130 asks for
    // nothing and one at 130.5 does.
    if (interval < Now() - lastShown && AdsManager::instance) AdsManager::instance->ShowInterstitial();
}

void TimeInterstitialShower::ResetTime() { lastShown = Now(); }

void TimeInterstitialShower::SetInterval(float a_remoteInterval) { interval = a_remoteInterval; }
