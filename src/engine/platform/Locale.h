#pragma once
// The locale stand-in: the device's region code as the user's environment names it.
#include <string>

namespace engine::platform {

class Locale {
public:
    // "US" from LC_ALL / LC_MESSAGES / LANG = "en_US.UTF-8" (the first one set wins); empty
    // for the C and POSIX locales or a locale without a region.
    static std::string RegionCode();
    static std::string RegionCodeOf(const std::string& localeName);
};

}  // namespace engine::platform
