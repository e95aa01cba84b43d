#pragma once
// The publisher's reporting package: posts at most one access record per UTC day (the first
// ever one as an install). It starts by itself once the first scene has loaded, or earlier when
// the custom user identifier is read.
#include "engine/core/WorldLocal.h"
#include <memory>
#include <string>

#include "services/reporting/Accessor.h"
#include "services/reporting/Identifier.h"
#include "services/reporting/Referrer.h"

namespace Orvane {

class Sundial {
public:
    // The custom user identifier (the ad SDK's user id); starts the package if it has not.
    static std::string CustomUserID();
    // The start-up hook: starts the package (again, if CustomUserID already did; a report the
    // first start still has out is not sent a second time).
    static void AfterSceneLoad();
    // Registers AfterSceneLoad to run once the application's first scene has loaded.
    static void RegisterStartupHook();

    // Each world's own package (a fresh world starts it afresh).
    static inline engine::WorldLocal<std::shared_ptr<Identifier>> identifier;
    static inline engine::WorldLocal<std::shared_ptr<Referrer>> referrer;
    static inline engine::WorldLocal<std::shared_ptr<Accessor>> accessor;

private:
    static void initialize();
    static void OnIdentifierReady();
    static void OnReferrerReady();
    static void TryToSetAccessReady();
    static bool IsReadyToAccess();
    static void OnAccessReady();
};

}  // namespace Orvane
