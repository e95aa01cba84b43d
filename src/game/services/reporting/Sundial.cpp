#include "services/reporting/Sundial.h"

#include "engine/core/StartupHooks.h"
#include "engine/platform/Log.h"

namespace Orvane {

std::string Sundial::CustomUserID() {
    if (!identifier) initialize();
    return identifier->CustomUser();
}

void Sundial::AfterSceneLoad() { initialize(); }

void Sundial::RegisterStartupHook() { engine::StartupHooks::AfterFirstSceneLoad(&Sundial::AfterSceneLoad); }

void Sundial::initialize() {
    engine::log::Info("[SUNDIAL] INIT");
    identifier = std::make_shared<Identifier>(&Sundial::OnIdentifierReady);
    referrer = std::make_shared<Referrer>(&Sundial::OnReferrerReady);
    accessor = std::make_shared<Accessor>();
    // Held while they run: a callback may start the package again and replace the fields.
    std::shared_ptr<Identifier> id = identifier;
    std::shared_ptr<Referrer> ref = referrer;
    id->initialize();
    ref->initialize();
}

void Sundial::OnIdentifierReady() {
    if (IsReadyToAccess()) OnAccessReady();
}

void Sundial::OnReferrerReady() {
    if (IsReadyToAccess()) OnAccessReady();
}

void Sundial::TryToSetAccessReady() {
    if (IsReadyToAccess()) OnAccessReady();
}

bool Sundial::IsReadyToAccess() {
    return identifier && referrer && identifier->IsIdentifierReady() && referrer->IsReferrerReady();
}

void Sundial::OnAccessReady() {
    if (accessor->DidAccessToday()) return;
    // Started twice in one launch (the user id was read before the start-up hook): the first
    // start's record is still out, and a second one would report the day twice.
    if (Accessor::s_chainInFlight) return;
    accessor->CreateFormAndPost();
}

}  // namespace Orvane
