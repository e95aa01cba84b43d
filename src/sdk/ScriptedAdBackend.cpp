/*
 * Answers ad requests from memory, without any ad network. Load and Show add a line to requests_
 * and set flags on their unit in units_; the Complete, Fail and Close calls change those flags and
 * then raise the AdMediation event. A unit goes from loading to ready to showing, and needs a new
 * load after that. Handlers run inside the call that raises the event. With autoRespond_ on, Pump
 * gives the answers itself.
 */
#include "sdk/ScriptedAdBackend.h"

namespace sdk {

void MarkAdSdkInitialized();

namespace {
const char* Tag(AdBackend::Format f) { return f == AdBackend::Format::Interstitial ? "IS" : "RV"; }
}  // namespace

// Matches the start of each line only. With "load IS a", "show IS a" and "load RV b" recorded,
// Interstitial gives 1. Repeated requests count each time, until ClearRequests.
int ScriptedAdBackend::loadRequests(Format format) const {
    const std::string prefix = std::string("load ") + Tag(format) + " ";
    int n = 0;
    for (const std::string& r : requests_) n += r.rfind(prefix, 0) == 0;
    return n;
}

int ScriptedAdBackend::showRequests(Format format) const {
    const std::string prefix = std::string("show ") + Tag(format) + " ";
    int n = 0;
    for (const std::string& r : requests_) n += r.rfind(prefix, 0) == 0;
    return n;
}

// Looks up without unit(), which would add an entry for an id never asked for.
bool ScriptedAdBackend::loading(Format format, const std::string& id) const {
    auto it = units_.find({int(format), id});
    return it != units_.end() && it->second.loading;
}

bool ScriptedAdBackend::showing(Format format) const {
    for (const auto& [key, u] : units_)
        if (key.first == int(format) && u.showing) return true;
    return false;
}

void ScriptedAdBackend::Initialize() {
    requests_.push_back("init");
    initPending_ = true;
}

void ScriptedAdBackend::CompleteInitialize() {
    if (!initPending_) return;
    // Cleared before the event, so a second call raises nothing; two Initialize calls before the
    // answer share one event.
    initPending_ = false;
    MarkAdSdkInitialized();
    AdMediation::OnSdkInitializedEvent->Invoke();
}

void ScriptedAdBackend::Load(Format format, const std::string& id) {
    requests_.push_back(std::string("load ") + Tag(format) + " " + id);
    Unit& u = unit(format, id);
    if (!u.ready) u.loading = true;  // a ready ad stays ready; the SDK ignores the request
}

void ScriptedAdBackend::CompleteLoad(Format format, const std::string& id) {
    Unit& u = unit(format, id);
    u.loading = false;
    u.ready = true;
    if (format == Format::Interstitial) AdMediation::OnInterstitialLoadedEvent->Invoke(id);
    else AdMediation::OnRewardedAdLoadedEvent->Invoke(id);
}

// The flags are cleared before the event so that a handler can ask for a new load; clearing them
// afterwards would wipe out that request.
void ScriptedAdBackend::FailLoad(Format format, const std::string& id, int errorCode) {
    Unit& u = unit(format, id);
    u.loading = false;
    u.ready = false;
    if (format == Format::Interstitial) AdMediation::OnInterstitialLoadFailedEvent->Invoke(id, errorCode);
    else AdMediation::OnRewardedAdLoadFailedEvent->Invoke(id, errorCode);
}

bool ScriptedAdBackend::IsReady(Format format, const std::string& id) const {
    auto it = units_.find({int(format), id});
    return it != units_.end() && it->second.ready;
}

void ScriptedAdBackend::Show(Format format, const std::string& id) {
    requests_.push_back(std::string("show ") + Tag(format) + " " + id);
    Unit& u = unit(format, id);
    // With no ad ready, the failure event comes inside this call and showing stays as it was.
    if (!u.ready) {
        if (format == Format::Interstitial)
            AdMediation::OnInterstitialAdFailedToDisplayEvent->Invoke(id, AdMediation::kErrorNotReady);
        else
            AdMediation::OnRewardedAdFailedToDisplayEvent->Invoke(id, AdMediation::kErrorNotReady);
        return;
    }
    u.ready = false;  // a show consumes the ad
    u.showing = true;
    if (format == Format::Rewarded) AdMediation::OnRewardedAdDisplayedEvent->Invoke(id);
}

void ScriptedAdBackend::FailDisplay(Format format, const std::string& id, int errorCode) {
    unit(format, id).showing = false;
    if (format == Format::Interstitial) AdMediation::OnInterstitialAdFailedToDisplayEvent->Invoke(id, errorCode);
    else AdMediation::OnRewardedAdFailedToDisplayEvent->Invoke(id, errorCode);
}

void ScriptedAdBackend::Grant(const std::string& id, int amount) {
    AdMediation::OnRewardedAdReceivedRewardEvent->Invoke(id, "skip", amount);
}

void ScriptedAdBackend::Close(Format format, const std::string& id) {
    unit(format, id).showing = false;
    if (format == Format::Interstitial) AdMediation::OnInterstitialHiddenEvent->Invoke(id);
    else AdMediation::OnRewardedAdHiddenEvent->Invoke(id);
}

void ScriptedAdBackend::CreateBanner(const std::string& id, AdMediation::BannerPosition) {
    requests_.push_back("banner " + id);
    bannerCreated_ = true;
}

void ScriptedAdBackend::SetBannerShown(const std::string&, bool shown) {
    requests_.push_back(shown ? "banner show" : "banner hide");
    // A show asked for before CreateBanner is recorded but leaves this false, and a later
    // CreateBanner does not turn it on.
    bannerShown_ = shown && bannerCreated_;
}

void ScriptedAdBackend::Pump(float) {
    if (!autoRespond_) return;
    // Answer everything asked so far, in a fixed order: initialisation, loads, then shows.
    if (initPending_) CompleteInitialize();
    // Collected before any is answered, so a new load or show asked for by a handler below waits
    // for the next pump, and units_ is not walked while handlers add to it. Loads asked for during
    // the initialisation event above are still answered in this one.
    std::vector<std::pair<Format, std::string>> loads, shows;
    for (const auto& [key, u] : units_) {
        if (u.loading) loads.emplace_back(Format(key.first), key.second);
        if (u.showing) shows.emplace_back(Format(key.first), key.second);
    }
    for (const auto& [f, id] : loads) CompleteLoad(f, id);
    for (const auto& [f, id] : shows) {
        if (f == Format::Rewarded) Grant(id);
        Close(f, id);
    }
}

}  // namespace sdk
