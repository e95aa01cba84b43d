/*
 * Routes the static ad calls to one backend kept in per-world state, together with the account
 * values and flags. Requests go down through Impl(), and their outcomes come back as events raised
 * by the backend. InitializeSdk also puts a subsystem into the current world, and its post-update
 * step drives Pump, which moves load waits and countdowns forward. Pick a backend before
 * initialising, because picking one clears the initialised and consent flags.
 */
#include "engine/core/WorldLocal.h"
#include "sdk/AdMediation.h"

#include "engine/core/World.h"
#include "sdk/DesktopAdBackend.h"
#include "sdk/ScriptedAdBackend.h"

namespace sdk {

namespace {

struct State {
    std::unique_ptr<AdBackend> backend;
    AdMediation::Backend kind = AdMediation::Backend::Scripted;
    std::string sdkKey;  // never written anywhere
    std::string userId;
    bool initialized = false;
    bool consent = false;
    engine::World* attached = nullptr;
};

// Each world's own.
engine::WorldLocal<State> g_state;
State& S() { return g_state.get(); }

// Falls back to a self-answering scripted backend if none was picked. This agrees with the default
// `kind`, which scripted() relies on for its cast.
AdBackend& Impl() {
    if (!S().backend) S().backend = std::make_unique<ScriptedAdBackend>(true);
    return *S().backend;
}

// Pumps the backend once a frame, after the updates, in real time.
class AdPump : public engine::Subsystem {
public:
    explicit AdPump(engine::World& world) : world_(world) {}
    ~AdPump() override {
        // Forgetting the world lets a later AttachTo add a fresh pump instead of returning early.
        // The comparison leaves an attachment to another world alone.
        if (S().attached == &world_) S().attached = nullptr;
    }
    // The time must be unscaled: the desktop backend sets the time scale to 0 under a full-screen
    // ad, and a scaled step would freeze the ad's own countdown.
    void OnPostUpdate() override { AdMediation::Pump(world_.time.unscaledDeltaTime); }
    int order() const override { return 50; }

private:
    engine::World& world_;
};

// The key, user id and attachment survive a change of backend, so the existing pump goes on to
// drive the new one.
void ResetState() {
    S().initialized = false;
    S().consent = false;
}

}  // namespace

void AdMediation::UseScripted(bool autoRespond) {
    S().backend = std::make_unique<ScriptedAdBackend>(autoRespond);
    S().kind = Backend::Scripted;
    ResetState();
}

void AdMediation::UseDesktop(const DesktopOptions& options) {
    S().backend = std::make_unique<DesktopAdBackend>(options);
    S().kind = Backend::Desktop;
    ResetState();
}

AdMediation::Backend AdMediation::backend() { return S().kind; }

ScriptedAdBackend* AdMediation::scripted() {
    return S().kind == Backend::Scripted ? static_cast<ScriptedAdBackend*>(&Impl()) : nullptr;
}

void AdMediation::SetSdkKey(const std::string& key) { S().sdkKey = key; }
bool AdMediation::hasSdkKey() { return !S().sdkKey.empty(); }
void AdMediation::SetUserId(const std::string& id) { S().userId = id; }
const std::string& AdMediation::userId() { return S().userId; }

void AdMediation::InitializeSdk() {
    // Attaching comes first so that a pump is in place to deliver the answer. With no current
    // world, the caller has to pump by hand.
    if (engine::World* w = engine::World::CurrentOrNull()) AttachTo(*w);
    Impl().Initialize();
}

bool AdMediation::isInitialized() { return S().initialized; }
void AdMediation::SetHasUserConsent(bool consent) { S().consent = consent; }
bool AdMediation::hasUserConsent() { return S().consent; }

void AdMediation::LoadInterstitial(const std::string& u) { Impl().Load(AdBackend::Format::Interstitial, u); }
bool AdMediation::IsInterstitialReady(const std::string& u) { return Impl().IsReady(AdBackend::Format::Interstitial, u); }
void AdMediation::ShowInterstitial(const std::string& u) { Impl().Show(AdBackend::Format::Interstitial, u); }
void AdMediation::LoadRewardedAd(const std::string& u) { Impl().Load(AdBackend::Format::Rewarded, u); }
bool AdMediation::IsRewardedAdReady(const std::string& u) { return Impl().IsReady(AdBackend::Format::Rewarded, u); }
void AdMediation::ShowRewardedAd(const std::string& u) { Impl().Show(AdBackend::Format::Rewarded, u); }
void AdMediation::CreateBanner(const std::string& u, BannerPosition p) { Impl().CreateBanner(u, p); }
void AdMediation::ShowBanner(const std::string& u) { Impl().SetBannerShown(u, true); }
void AdMediation::HideBanner(const std::string& u) { Impl().SetBannerShown(u, false); }
bool AdMediation::isBannerShown() { return Impl().isBannerShown(); }

void AdMediation::AttachTo(engine::World& world) {
    // A second pump in the same world would step the backend twice a frame and halve the waits.
    if (S().attached == &world) return;
    S().attached = &world;
    world.AddSubsystem<AdPump>(world);
}

void AdMediation::Pump(float realSeconds) { Impl().Pump(realSeconds); }

// The backends report initialisation through here so the flag is set before the event.
void MarkAdSdkInitialized() { S().initialized = true; }

}  // namespace sdk
