#pragma once
// The install referrer of the reporting package. Nothing stores a referrer network yet, so it
// is settled (empty) as soon as it starts.
#include <functional>
#include <optional>
#include <string>

#include "services/reporting/Network.h"

namespace Orvane {

class Referrer {
public:
    using OnReferrerReady = std::function<void()>;
    static constexpr const char* referrer = "PREF_REFERRER";

    explicit Referrer(OnReferrerReady a_onReady);

    void initialize();
    bool IsReferrerReady() const { return isReferrerReady; }
    // The stored referrer network; none when "PREF_REFERRER" is absent.
    std::optional<Orvane::Network> Network() const;
    // Stores the network only when one is given.
    void Network(std::optional<Orvane::Network> a_value);
    bool AlreadyHasReferrer() const { return Network().has_value(); }
    void CompleteFind();

    bool isReferrerReady = false;
    OnReferrerReady onReferrerReady;
    std::string ReferrerContent;
};

}  // namespace Orvane
