/*
 * Turns each app event into one JSON line and hands it to up to three outputs: a log file,
 * standard output and an HTTP sink. LogAppEvent and ActivateApp both end in Publish, which gets
 * the line from EventLine. Settings, counters, recorded events and warning flags sit in the
 * current world's State. Init decides whether activations are accepted; LogAppEvent does not
 * depend on it.
 */
#include "engine/core/WorldLocal.h"
#include "sdk/SocialSdk.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/net/NetSystem.h"
#include "engine/platform/Log.h"
#include "engine/platform/WallClock.h"

namespace sdk {

namespace {

struct State {
    SocialSdk::Config config;
    bool initialized = false;
    SocialSdk::HideCallback onHide;
    std::vector<SocialSdk::Record> events;
    int activations = 0;
    int initRequests = 0;
    bool sinkWarned = false;
    bool logWarned = false;
    // False until the first append after Configure has measured the file; from then on logBytes is
    // counted in memory, without asking the disk at each event.
    bool logSizeKnown = false;
    std::uintmax_t logBytes = 0;
    bool recording = true;
};

// Each world's own, starting from the thread's configuration (set before its first world).
engine::WorldSetting<State> g_state;
State& S() { return g_state.get(); }

std::string UtcTimeText() {
    auto now = engine::platform::WallClock::Now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

// One flag serves all log failures, so after a warning about a failed move, a failed open is
// silent.
void WarnLogOnce(const std::string& path, const std::string& why) {
    if (S().logWarned) return;
    S().logWarned = true;
    engine::log::Warning("app events: cannot write the event log " + path + " (" + why +
                         "); events are not kept there");
}

// Appends one line to the event log, moving a full log to <path>.1 first.
void AppendToLog(const std::string& line) {
    State& s = S();
    const std::string& path = s.config.eventLogPath;
    std::error_code ec;
    if (!s.logSizeKnown) {
        const std::uintmax_t n = std::filesystem::is_regular_file(path, ec) ? std::filesystem::file_size(path, ec) : 0;
        s.logBytes = ec ? 0 : n;
        s.logSizeKnown = true;
    }
    // The 1 is the newline. With a limit of 1000 and 950 bytes in the log, a line of 49 still fits
    // and one of 50 moves the file first. An empty log is not moved, so a line longer than the
    // limit is still written.
    if (s.logBytes > 0 && s.logBytes + line.size() + 1 > s.config.eventLogMaxBytes) {
        std::filesystem::rename(path, path + ".1", ec);
        if (ec) WarnLogOnce(path, "cannot move it to " + path + ".1: " + ec.message());
        s.logBytes = 0;  // not retried at every event; the next full log tries again
    }
    // Non-blocking: a pipe in its place must not hold up a frame.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644);
    // A named pipe with no reader ends up here, since a non-blocking open for writing fails on it.
    if (fd < 0) {
        WarnLogOnce(path, std::strerror(errno));
        return;
    }
    const std::string text = line + '\n';
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            WarnLogOnce(path, n < 0 ? std::strerror(errno) : "nothing written");
            break;
        }
        done += std::size_t(n);
    }
    ::close(fd);
    s.logBytes += done;
}

void Publish(const SocialSdk::Record& record) {
    State& s = S();
    // Built once, so the log, the output and the sink carry the same text and time.
    const std::string line = SocialSdk::EventLine(record, true);
    if (!s.config.eventLogPath.empty()) AppendToLog(line);
    if (s.config.echo) {
        std::printf("event: %s\n", line.c_str());
        std::fflush(stdout);
    }
    if (s.config.sinkUrl.empty()) return;
    // The sink is reached through the world's network system; without a world the event stops at
    // the log and the output.
    engine::World* world = engine::World::CurrentOrNull();
    if (!world) return;
    engine::net::HttpRequest request;
    request.method = engine::net::HttpRequest::Method::Post;
    request.url = s.config.sinkUrl;
    request.body = line;
    request.contentType = "application/json";
    request.timeoutSeconds = 10.0;
    engine::net::NetSystem::Of(*world).http().Send(request, [](const engine::net::HttpResponse& r) {
        // One warning per run is enough to tell a tester the sink is not taking events.
        if (r.ok() || S().sinkWarned) return;
        S().sinkWarned = true;
        engine::log::Warning("event sink: events are not accepted (" + r.error + ")");
    });
}

}  // namespace

void SocialSdk::Configure(Config config) {
    State& s = S();
    s.config = std::move(config);
    // The path may have changed, so the next append measures the file again.
    s.logSizeKnown = false;
}

bool SocialSdk::IsInitialized() { return S().initialized; }

void SocialSdk::Init(InitCallback onInitComplete, HideCallback onHideUnity) {
    State& s = S();
    ++s.initRequests;
    if (onHideUnity) s.onHide = std::move(onHideUnity);
    auto complete = [cb = std::move(onInitComplete)] {
        // Decided when the completion runs, with the settings of that moment: an empty appId
        // leaves it false, yet the callback still runs. Set before the callback, which can
        // therefore call ActivateApp at once.
        S().initialized = !S().config.appId.empty();
        if (cb) cb();
    };
    if (engine::World* world = engine::World::CurrentOrNull())
        engine::net::NetSystem::Of(*world).CallAfter(0.0, std::move(complete));
    else
        complete();
}

void SocialSdk::ActivateApp() {
    // The SDK takes no activation before it is initialised.
    if (!S().initialized) return;
    // Activations are counted here and published, but not added to Events().
    ++S().activations;
    Publish(Record{"fb_mobile_activate_app", std::nullopt, {}});
}

void SocialSdk::LogAppEvent(const std::string& name, std::optional<float> valueToSum,
                            const AppEventParameters& parameters) {
    Record record{name, valueToSum, parameters};
    // Once the list is full, later events are left out of it but still published, as they are with
    // recording off.
    if (S().recording && S().events.size() < SocialSdk::kRecordLimit) S().events.push_back(record);
    Publish(record);
}

void SocialSdk::SetOverlayShown(bool isGameShown) {
    if (S().onHide) S().onHide(isGameShown);
}

void SocialSdk::SetRecording(bool on) { S().recording = on; }

const std::vector<SocialSdk::Record>& SocialSdk::Events() { return S().events; }
int SocialSdk::Activations() { return S().activations; }
int SocialSdk::InitRequests() { return S().initRequests; }

std::string SocialSdk::EventLine(const Record& record, bool withTime) {
    engine::Json j = engine::Json::object();
    j["name"] = record.name;
    if (record.valueToSum) j["value"] = *record.valueToSum;
    engine::Json params = engine::Json::object();
    for (const auto& [key, value] : record.parameters) {
        // A parameter that is not an int must be a bool, or std::get throws.
        if (const int* i = std::get_if<int>(&value)) params[key] = *i;
        else params[key] = std::get<bool>(value);
    }
    j["parameters"] = params;
    if (withTime) j["time"] = UtcTimeText();
    return j.dump();
}

}  // namespace sdk
