#pragma once
// Device and user identifiers of the reporting package: the device's unique identifier, the
// advertising identifier (with whether tracking is allowed) and the custom user identifier,
// made once per installation.
#include <functional>
#include <string>

namespace Orvane {

class Identifier {
public:
    using OnIdentifierReady = std::function<void()>;
    static constexpr const char* Idcu = "PREF_IDCU";
    static constexpr const char* trackingEnabled = "PREF_TRACKING_ENABLED";

    explicit Identifier(OnIdentifierReady a_onReady);

    // Asks for the advertising identifier; a platform without one answers at once, empty and
    // with tracking not allowed.
    void initialize();
    bool IsIdentifierReady() const { return isIdentifierReady; }
    // The device's unique identifier.
    std::string ForVendor() const;
    const std::string& ForAdvertising() const { return forAdvertising; }
    // 32 hex digits: the MD5 of the device identifier and the Unix time of its first use.
    std::string CustomUser() const;
    bool TrackingEnabled() const;
    void TrackingEnabled(bool a_value);
    static std::string HashMd5(const std::string& a_strToEncrypt);
    void RequestAdvertisingIDCallback(const std::string& a_advertisingId, bool a_trackingEnabled,
                                      const std::string& a_errorMsg);

    bool isIdentifierReady = false;
    OnIdentifierReady onIdentifierReady;
    std::string forAdvertising;
};

}  // namespace Orvane
