#pragma once
// The advertising-identifier request. Desktop has no advertising identifier: the request is
// refused (false) and no answer comes. Tests script an answer.
#include <functional>
#include <optional>
#include <string>

namespace engine::platform {

class AdvertisingId {
public:
    using Answer = std::function<void(const std::string& advertisingId, bool trackingEnabled,
                                      const std::string& errorMsg)>;
    // False when the platform has no advertising identifier; otherwise `answer` is called
    // (here: at once) with the identifier and whether tracking is allowed.
    static bool Request(const Answer& answer);

    struct Scripted {
        std::string advertisingId;
        bool trackingEnabled = true;
    };
    // A scripted answer instead of the platform's; nullopt restores the platform.
    static void Script(std::optional<Scripted> scripted);
};

}  // namespace engine::platform
