#pragma once
// The ad account of the tests and the scripted ad backend driven by hand. The SDK stand-ins'
// state belongs to the world, so a test's fixture sets them up in its own fresh world (the
// world is a member of the test class: it exists before SetUp runs).
#include <gtest/gtest.h>

#include <string>

#include "engine/platform/Log.h"
#include "sdk/AdMediation.h"
#include "sdk/AdSettings.h"
#include "sdk/ScriptedAdBackend.h"
#include "sdk/ServicesSettings.h"
#include "sdk/SocialSdk.h"
#include "services/reporting/Sundial.h"

namespace adtest {

inline const std::string kKey(86, 'k');
inline const std::string kIS = "0123456789abcdef";
inline const std::string kRV = "fedcba9876543210";
inline const std::string kBN = "00112233445566ff";
using Format = sdk::AdBackend::Format;

class AdsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::SetStderr(false);
        sdk::AdSettings a;
        a.enabled = true;
        a.sdkKey = kKey;
        a.interstitialUnit = kIS;
        a.rewardedUnit = kRV;
        a.bannerUnit = kBN;
        sdk::AdSettings::Current() = a;
        sdk::AdMediation::UseScripted(false);
        sdk::SocialSdk::Configure({"100000000000001", "", "", false});
    }
    static sdk::ScriptedAdBackend& Ads() { return *sdk::AdMediation::scripted(); }
};

}  // namespace adtest
