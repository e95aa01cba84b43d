/*
 * Supplies the identifiers for the access record and signals when the advertising one is settled.
 * Both routes out of initialize end in RequestAdvertisingIDCallback, which stores the answer and
 * calls the listener. The custom user identifier does not wait for that: it is made at its first
 * read and kept in the preferences.
 */
#include "services/reporting/Identifier.h"

#include <openssl/evp.h>

#include <chrono>

#include "common/GamePrefs.h"
#include "engine/platform/AdvertisingId.h"
#include "engine/platform/DeviceInfo.h"
#include "engine/platform/WallClock.h"

namespace Orvane {

Identifier::Identifier(OnIdentifierReady a_onReady) : onIdentifierReady(std::move(a_onReady)) {}

void Identifier::initialize() {
    auto answer = [this](const std::string& id, bool tracking, const std::string& error) {
        RequestAdvertisingIDCallback(id, tracking, error);
    };
    // When the request is not taken up, the callback is run by hand; otherwise the ready flag
    // would stay false and hold back the access record.
    if (!engine::platform::AdvertisingId::Request(answer)) RequestAdvertisingIDCallback("", false, "");
}

std::string Identifier::ForVendor() const { return engine::platform::DeviceInfo::UniqueIdentifier(); }

std::string Identifier::CustomUser() const {
    // The hash includes the current second, so making it again would give another user; the stored
    // text must win once it exists.
    if (!GamePrefs::HasKey(Idcu)) {
        const auto now = engine::platform::WallClock::Now();
        const long long seconds = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
        GamePrefs::SetString(Idcu, HashMd5(ForVendor() + std::to_string(seconds)));
    }
    return GamePrefs::GetString(Idcu);
}

bool Identifier::TrackingEnabled() const { return GamePrefs::GetInt(trackingEnabled, 1) == 1; }

void Identifier::TrackingEnabled(bool a_value) { GamePrefs::SetInt(trackingEnabled, a_value ? 1 : 0); }

std::string Identifier::HashMd5(const std::string& a_strToEncrypt) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(a_strToEncrypt.data(), a_strToEncrypt.size(), digest, &length, EVP_md5(), nullptr);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        // High half first: byte 0x3f gives "3f", and MD5's 16 bytes give 32 digits.
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    if (out.size() < 32) out.insert(0, 32 - out.size(), '0');
    return out;
}

void Identifier::RequestAdvertisingIDCallback(const std::string& a_advertisingId, bool a_trackingEnabled,
                                              const std::string&) {
    forAdvertising = a_advertisingId;
    TrackingEnabled(a_trackingEnabled);
    // Set after both values and before the listener, which checks this flag and may build the form
    // at once.
    isIdentifierReady = true;
    if (onIdentifierReady) onIdentifierReady();
}

}  // namespace Orvane
