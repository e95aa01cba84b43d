#pragma once
// Stand-in for the social network's SDK: initialise (with a completion and an optional
// hide/show callback for its own overlay), is-initialised, activate-app and app events.
//
// Desktop backend: every app event (and each activation) is one JSON line in the event log
// ({"name", "value", "parameters" in insertion order, "time"}), echoed to stdout when asked
// (--events), and posted as that JSON to the event sink URL when the settings name one. An
// event log that cannot be written (a folder, a full disk) is one warning a run. The
// post runs on the world's HTTP client and never holds a frame. The events are also kept in
// memory for tests (the first kRecordLimit of a run).
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace sdk {

using AppEventValue = std::variant<int, bool>;
// Parameter name and value, in the order the caller added them.
using AppEventParameters = std::vector<std::pair<std::string, AppEventValue>>;

class SocialSdk {
public:
    using InitCallback = std::function<void()>;
    using HideCallback = std::function<void(bool isGameShown)>;

    struct Config {
        std::string appId;         // initialisation fails without one
        std::string eventLogPath;  // empty: no event log file
        std::string sinkUrl;       // empty: events are not posted
        bool echo = false;         // print each event line to stdout
        // Past this size the log moves to <eventLogPath>.1 (replacing the one before) and
        // starts anew, so the last events are kept and the folder never fills up.
        std::size_t eventLogMaxBytes = 4 * 1024 * 1024;
    };
    static void Configure(Config config);

    static bool IsInitialized();
    // Completes in the next frame of the current world (at once without a world); the callback
    // then finds IsInitialized true, or false when the configuration has no application id.
    static void Init(InitCallback onInitComplete, HideCallback onHideUnity = {});
    // Ignored until initialised.
    static void ActivateApp();
    static void LogAppEvent(const std::string& name, std::optional<float> valueToSum,
                            const AppEventParameters& parameters);

    // The SDK's own interface covering the game (false) or leaving it (true): the hide
    // callback given to Init hears it.
    static void SetOverlayShown(bool isGameShown);

    struct Record {
        std::string name;
        std::optional<float> valueToSum;
        AppEventParameters parameters;
    };
    // Events since the world started, up to kRecordLimit (a long session must not grow it without
    // end); recording is on unless turned off.
    static constexpr std::size_t kRecordLimit = 10000;
    static void SetRecording(bool on);
    static const std::vector<Record>& Events();
    static int Activations();
    static int InitRequests();
    // The JSON line written for an event (without the time when `withTime` is false).
    static std::string EventLine(const Record& record, bool withTime);
};

}  // namespace sdk
