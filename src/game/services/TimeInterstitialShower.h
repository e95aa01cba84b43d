#pragma once
// The time gate in front of the interstitial: one is shown only when more than `interval`
// seconds of real time have passed since the gap last restarted (start, a close, a reward).
#include "engine/core/WorldLocal.h"
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

class TimeInterstitialShower : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<TimeInterstitialShower>& t);

    static inline engine::WorldLocal<TimeInterstitialShower*> instance{nullptr};

    float interval = 0.f;
    float lastShown = 0.f;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void CheckTimeAndShowInterstitial();
    void ResetTime();
    void SetInterval(float a_remoteInterval);

private:
    float Now() const;
};
