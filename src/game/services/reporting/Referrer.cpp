/*
 * Keeps the referrer network as an integer preference and settles inside initialize, so the
 * listener runs before that call returns.
 */
#include "services/reporting/Referrer.h"

#include "common/GamePrefs.h"

namespace Orvane {

Referrer::Referrer(OnReferrerReady a_onReady) : onReferrerReady(std::move(a_onReady)) {}

void Referrer::initialize() { CompleteFind(); }

std::optional<Orvane::Network> Referrer::Network() const {
    if (!GamePrefs::HasKey(referrer)) return std::nullopt;
    return static_cast<Orvane::Network>(GamePrefs::GetInt(referrer));
}

void Referrer::Network(std::optional<Orvane::Network> a_value) {
    // An empty value leaves a network stored earlier in place; it does not erase it.
    if (a_value) GamePrefs::SetInt(referrer, static_cast<int>(*a_value));
}

void Referrer::CompleteFind() {
    isReferrerReady = true;
    if (onReferrerReady) onReferrerReady();
}

}  // namespace Orvane
