#pragma once
// Stand-in for the remote-settings service: a JSON object of settings fetched from a URL (or
// read from a file), the last good answer cached in the data directory, boolean reads with a
// default, and a completed event after every fetch attempt, successful or not. A malformed
// answer leaves the cached settings as they were and still fires the event; so does an answer
// that is not 2xx, longer than 64 KB or nested deeper than 64 levels, and a source that is
// not a regular file (a folder, a device, a pipe). The cache is written compactly.
#include <functional>
#include <string>

namespace sdk {

class RemoteSettings {
public:
    struct Config {
        std::string source;     // http(s) URL or file path; empty: nothing to fetch
        std::string cacheFile;  // empty: no cache
        double timeoutSeconds = 10.0;
    };
    // Forgets the settings in memory and reads the cache.
    static void Configure(Config config);

    // The cached or fetched value; `defaultValue` when the key is absent or not a boolean.
    static bool GetBool(const std::string& key, bool defaultValue);
    static bool HasKey(const std::string& key);

    using Completed = std::function<void(bool wasUpdatedFromServer, bool settingsChanged, int serverResponse)>;
    using HandlerId = int;
    // Handlers hear every completed attempt, in the order they subscribed.
    static HandlerId OnCompleted(Completed handler);
    static void RemoveHandler(HandlerId id);

    // Starts one attempt. It completes in a later frame of the current world: a file at the
    // next frame, a URL when its answer has come (or its timeout passed).
    static void Fetch();
    static bool fetching();
};

}  // namespace sdk
