#pragma once
// App events for the social network's SDK: starts the SDK, marks each activation of the app and
// sends stage tries and clears, launches, closed interstitials and granted rewards. Every event
// carries the retention day; all but "launch" carry the variant flag as "UX_Type".
#include "engine/core/WorldLocal.h"
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

class Retention;

class FacebookManager : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<FacebookManager>& t);

    // The live manager; set on creation if still empty.
    static inline engine::WorldLocal<FacebookManager*> instance{nullptr};

    // Source of the "retention" parameter (scene data).
    ::Retention* Retention = nullptr;

    void Awake() override;
    void OnDestroy() override;
    void OnApplicationPause(bool a_paused) override;

    // The SDK's callbacks; they touch no component, so they stay safe after a scene switch.
    static void InitCallback();
    static void OnHideUnity(bool a_isGameShown);

    void TryStage(int a_stageNum);
    void ClearStage(int a_stageNum);
    void Launch();
    void Ads_IS(int a_stageNum, int a_IS_totalCount);
    void Ads_RV(int a_stageNum, int a_RV_totalCount);

private:
    int RetentionDay() const;
    // A stage event: the retention day and the stage, the event's own counter if it has one,
    // then the remote test flag.
    void LogStageEvent(const char* a_name, int a_stageNum, const char* a_counter = nullptr, int a_count = 0) const;
};
