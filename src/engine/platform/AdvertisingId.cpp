/*
 * Answers the advertising-identifier request from the scripted entry in CurrentOverrides() and
 * refuses it when none is set; the callback runs before Request returns, with an empty error
 * message.
 */
#include "engine/platform/AdvertisingId.h"

#include "engine/platform/Overrides.h"

namespace engine::platform {

namespace {
std::optional<AdvertisingId::Scripted>& Current() { return CurrentOverrides().advertisingId; }
}  // namespace

bool AdvertisingId::Request(const Answer& answer) {
    if (!Current()) return false;
    if (answer) answer(Current()->advertisingId, Current()->trackingEnabled, std::string());
    return true;
}

void AdvertisingId::Script(std::optional<Scripted> scripted) { Current() = std::move(scripted); }

}  // namespace engine::platform
