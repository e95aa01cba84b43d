/*
 * Extracts an upper-case region code from locale names found in environment variables.
 */
#include "engine/platform/Locale.h"

#include <cctype>
#include <cstdlib>

namespace engine::platform {

std::string Locale::RegionCodeOf(const std::string& name) {
    // language[_territory][.codeset][@modifier]
    std::size_t us = name.find('_');
    if (us == std::string::npos) return {};
    // In "en_US.UTF-8" us is 2 and end is 5, so 5 - 2 - 1 = 2 characters are taken: "US".
    std::size_t end = name.find_first_of(".@", us + 1);
    std::string region = name.substr(us + 1, end == std::string::npos ? std::string::npos : end - us - 1);
    if (region.empty() || region.size() > 3) return {};
    for (char& c : region) {
        if (!std::isalnum(static_cast<unsigned char>(c))) return {};
        c = char(std::toupper(static_cast<unsigned char>(c)));
    }
    return region;
}

std::string Locale::RegionCode() {
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        // The first non-empty variable decides even if it names no region: LC_ALL=C hides
        // LANG=en_US.
        if (v && *v) return RegionCodeOf(v);
    }
    return {};
}

}  // namespace engine::platform
