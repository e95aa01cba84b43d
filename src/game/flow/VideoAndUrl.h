#pragma once
// One cross-promotion: its label, the store link of each platform and its promotional clip.
#include <string>

namespace engine { struct VideoClip; }

namespace Orvane {

struct VideoAndUrl {
    std::string name;
    std::string iosUrl;      // every platform but Android
    std::string androidUrl;
    engine::VideoClip* videoClip = nullptr;
};

}  // namespace Orvane
