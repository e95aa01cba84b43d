/*
 * Turns game events into app events of the social SDK and keeps that SDK activated. Awake
 * activates the app at once if the SDK is already initialised, and otherwise starts it and leaves
 * activation to the callback; a return from pause makes the same choice. Stage and ad events share
 * LogStageEvent, while Launch builds its own shorter parameter list.
 */
#include "services/FacebookManager.h"

#include "engine/core/World.h"
#include "engine/platform/Log.h"
#include "sdk/SocialSdk.h"
#include "services/RemoteSetter.h"
#include "services/Retention.h"

using sdk::AppEventParameters;
using sdk::SocialSdk;

namespace {
// Every event is logged with this value to sum.
constexpr float kValueToSum = 1.0f;
}  // namespace

void FacebookManager::Reflect(engine::TypeBuilder<FacebookManager>& t) {
    t.Field("Retention", &FacebookManager::Retention);
}

void FacebookManager::Awake() {
    if (SocialSdk::IsInitialized()) {
        SocialSdk::ActivateApp();
    } else {
        SocialSdk::Init(&FacebookManager::InitCallback, &FacebookManager::OnHideUnity);
    }
    if (!instance) instance = this;
}

void FacebookManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void FacebookManager::InitCallback() {
    if (SocialSdk::IsInitialized()) SocialSdk::ActivateApp();
    else engine::log::Error("Failed to Initialize the Facebook SDK");
}

void FacebookManager::OnHideUnity(bool a_isGameShown) {
    // The SDK's own interface covers the game: all timed play stops until it is shown again.
    if (engine::World* w = engine::World::CurrentOrNull()) w->time.timeScale = a_isGameShown ? 1.f : 0.f;
}

// Going into the pause is ignored; only the return counts as an activation. If the SDK is still
// not initialised by then, it is started again.
void FacebookManager::OnApplicationPause(bool a_paused) {
    if (a_paused) return;
    if (SocialSdk::IsInitialized()) SocialSdk::ActivateApp();
    else SocialSdk::Init([] { SocialSdk::ActivateApp(); });
}

// With no Retention linked the day is sent as 0, the same value as on the first day.
int FacebookManager::RetentionDay() const { return Retention ? Retention->Day() : 0; }

// A null a_counter, the default, means a_count is not sent. On day 2, Ads_IS(3, 5) sends retention
// 2, stage 3, IS_totalCount 5 and the variant flag as it stands at that moment.
void FacebookManager::LogStageEvent(const char* a_name, int a_stageNum, const char* a_counter, int a_count) const {
    AppEventParameters p;
    p.emplace_back("retention", RetentionDay());
    p.emplace_back("stage", a_stageNum);
    if (a_counter) p.emplace_back(a_counter, a_count);
    p.emplace_back("UX_Type", RemoteSetter::testStage);
    SocialSdk::LogAppEvent(a_name, kValueToSum, p);
}

void FacebookManager::TryStage(int a_stageNum) { LogStageEvent("try", a_stageNum); }

void FacebookManager::ClearStage(int a_stageNum) { LogStageEvent("clear", a_stageNum); }

void FacebookManager::Launch() {
    AppEventParameters p;
    p.emplace_back("retention", RetentionDay());
    SocialSdk::LogAppEvent("launch", kValueToSum, p);
}

void FacebookManager::Ads_IS(int a_stageNum, int a_IS_totalCount) {
    LogStageEvent("Ads_IS", a_stageNum, "IS_totalCount", a_IS_totalCount);
}

void FacebookManager::Ads_RV(int a_stageNum, int a_RV_totalCount) {
    LogStageEvent("Ads_RV", a_stageNum, "RV_totalCount", a_RV_totalCount);
}
