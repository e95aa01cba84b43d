#pragma once
// The advertising account of this build, read from the services settings: the SDK key, the three
// ad unit ids, the interstitial gap and the desktop stand-in's latency and failure rate. The key
// and the unit ids are checked when the settings load: a bad one is one warning line naming the
// key (never its value) and advertising stays off. The SDK key is never logged or shown.
#include <string>
#include <vector>

namespace sdk {

class ServicesSettings;

struct AdSettings {
    static constexpr std::size_t kSdkKeyLength = 86;
    static constexpr std::size_t kUnitIdLength = 16;

    bool enabled = false;  // the switch, and every account value well formed
    std::string sdkKey;
    std::string interstitialUnit;
    std::string rewardedUnit;
    std::string bannerUnit;
    float interval = 0.f;  // seconds between interstitials
    float desktopLoadLatency = 1.5f;
    float desktopFailureRate = 0.f;

    // 86 letters, digits, "-" and "_".
    static bool IsSdkKey(const std::string& s);
    // 16 lower-case hexadecimal digits.
    static bool IsUnitId(const std::string& s);

    // Reads and checks; `problems` gets one line per bad key ("ads.sdk_key: ...").
    static AdSettings From(const ServicesSettings& settings, std::vector<std::string>& problems);
    // The settings of this process (set once at start-up; tests set their own).
    static AdSettings& Current();
    // Reads the current services settings into Current(), logging each problem as a warning.
    static void LoadCurrent();
};

}  // namespace sdk
