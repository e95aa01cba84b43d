#pragma once
// What the ad mediation stand-in asks of a backend. Backends answer by calling the
// mediation's events, from Pump only.
#include <string>

#include "sdk/AdMediation.h"

namespace sdk {

class AdBackend {
public:
    enum class Format { Interstitial, Rewarded };

    virtual ~AdBackend() = default;
    virtual void Initialize() = 0;
    virtual void Load(Format format, const std::string& unit) = 0;
    virtual bool IsReady(Format format, const std::string& unit) const = 0;
    virtual void Show(Format format, const std::string& unit) = 0;
    virtual void CreateBanner(const std::string& unit, AdMediation::BannerPosition position) = 0;
    virtual void SetBannerShown(const std::string& unit, bool shown) = 0;
    virtual bool isBannerShown() const = 0;
    virtual void Pump(float realSeconds) = 0;
};

}  // namespace sdk
