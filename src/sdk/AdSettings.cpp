/*
 * Turns the services settings into a checked advertising account. From() copies the values, then,
 * unless advertising is switched off, tests the SDK key and the unit ids, and sets `enabled` if
 * all of them pass. LoadCurrent() stores that result as the current settings and logs the
 * collected problems.
 */
#include "engine/core/WorldLocal.h"
#include "sdk/AdSettings.h"

#include <cctype>

#include "engine/platform/Log.h"
#include "sdk/ServicesSettings.h"

namespace sdk {

bool AdSettings::IsSdkKey(const std::string& s) {
    if (s.size() != kSdkKeyLength) return false;
    // The unsigned type matters: std::isalnum is undefined for negative values, which a plain char
    // can hold for bytes above 127.
    for (unsigned char c : s)
        if (!std::isalnum(c) && c != '-' && c != '_') return false;
    return true;
}

bool AdSettings::IsUnitId(const std::string& s) {
    if (s.size() != kUnitIdLength) return false;
    // Upper-case digits are refused, so an id containing "AF" fails where "af" passes.
    for (unsigned char c : s)
        if (!std::isdigit(c) && !(c >= 'a' && c <= 'f')) return false;
    return true;
}

AdSettings AdSettings::From(const ServicesSettings& settings, std::vector<std::string>& problems) {
    AdSettings a;
    a.sdkKey = settings.Text("ads.sdk_key");
    a.interstitialUnit = settings.Text("ads.interstitial_unit");
    a.rewardedUnit = settings.Text("ads.rewarded_unit");
    a.bannerUnit = settings.Text("ads.banner_unit");
    a.interval = float(settings.Number("ads.interval"));
    // Without this test an absent key would replace the 1.5 second default.
    if (settings.Has("ads.desktop_load_latency_seconds"))
        a.desktopLoadLatency = float(settings.Number("ads.desktop_load_latency_seconds"));
    a.desktopFailureRate = float(settings.Number("ads.desktop_failure_rate"));
    // A missing switch counts as on, so the account values are then required.
    const bool wanted = !settings.Has("ads.enabled") || settings.Bool("ads.enabled");
    // The result keeps the values read so far, but `enabled` is still false and no problem is
    // reported.
    if (!wanted) return a;  // switched off: the account values are not needed

    bool ok = true;
    if (!IsSdkKey(a.sdkKey)) {
        problems.push_back(std::string("ads.sdk_key: ") + (a.sdkKey.empty() ? "missing" : "not well formed") +
                           " (expected " + std::to_string(kSdkKeyLength) +
                           " letters, digits, \"-\" or \"_\"); advertising stays off");
        ok = false;
    }
    const std::pair<const char*, const std::string*> units[] = {{"ads.interstitial_unit", &a.interstitialUnit},
                                                                 {"ads.rewarded_unit", &a.rewardedUnit},
                                                                 {"ads.banner_unit", &a.bannerUnit}};
    // The loop goes on after a bad unit, so one run reports them all: a bad key and three bad
    // units give four lines.
    for (const auto& [key, value] : units) {
        if (IsUnitId(*value)) continue;
        problems.push_back(std::string(key) + ": " + (value->empty() ? "missing" : "not well formed") +
                           " (expected 16 lower-case hexadecimal digits); advertising stays off");
        ok = false;
    }
    a.enabled = ok;
    return a;
}

namespace {
// Read at start-up, before the first world; each world starts from a copy.
engine::WorldSetting<AdSettings> g_current;
}  // namespace

AdSettings& AdSettings::Current() { return g_current.get(); }

void AdSettings::LoadCurrent() {
    std::vector<std::string> problems;
    // The whole struct is replaced, so nothing from an earlier load remains.
    Current() = From(ServicesSettings::Current(), problems);
    for (const std::string& p : problems) engine::log::Warning("services settings: " + p);
}

}  // namespace sdk
