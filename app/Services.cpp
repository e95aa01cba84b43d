/*
 * Turns the command line and the settings files into the configuration of the sdk modules. A
 * process configures first, with ConfigureServices for a played game or ConfigureNoServices for a
 * run without services. StartServices comes after the first scene has loaded, when the registered
 * start-up hooks run and the remote settings are fetched with the source, cache file and timeout
 * set earlier.
 */
#include "Services.h"

#include <filesystem>

#include "engine/core/StartupHooks.h"
#include "engine/platform/DeviceInfo.h"
#include "engine/platform/Paths.h"
#include "sdk/AdSettings.h"
#include "sdk/RemoteSettings.h"
#include "sdk/ServicesSettings.h"
#include "sdk/SocialSdk.h"
#include "services/reporting/Sundial.h"

namespace app {

namespace {
constexpr double kDefaultFetchTimeout = 10.0;
}

std::string EventLogPath(const std::string& dataDir) { return engine::platform::JoinPath(dataDir, "events.jsonl"); }

void ConfigureServices(const Options& options, const Paths& paths, const std::string& dataDir) {
    // Sources go from general to specific: the shipped file, the player's file when a config
    // directory is known, then the --services file.
    std::vector<sdk::ServicesSettings::Source> sources;
    sources.push_back({(std::filesystem::path(paths.assets) / "services.json").string(), true});
    const std::string configDir = engine::platform::DefaultConfigDir();
    if (!configDir.empty()) sources.push_back({engine::platform::JoinPath(configDir, "services.json"), false});
    if (!options.servicesFile.empty()) sources.push_back({options.servicesFile, true});
    sdk::ServicesSettings& settings = sdk::ServicesSettings::Current();
    settings.Load(sources);

    sdk::SocialSdk::Config social;
    social.appId = settings.Text("facebook.app_id");
    social.eventLogPath = EventLogPath(dataDir);
    social.sinkUrl = settings.Text("facebook.event_sink");
    social.echo = options.events;
    sdk::SocialSdk::Configure(social);

    sdk::RemoteSettings::Config remote;
    remote.source = settings.Text("remote_settings.source");
    remote.cacheFile = engine::platform::JoinPath(dataDir, "remote-settings-cache.json");
    // Asking Has first keeps a missing key apart from a written value: without the key the timeout
    // is 10 seconds, while a written 0 is passed on as 0.
    remote.timeoutSeconds = settings.Has("remote_settings.timeout_seconds")
                                ? settings.Number("remote_settings.timeout_seconds")
                                : kDefaultFetchTimeout;
    sdk::RemoteSettings::Configure(remote);

    // The ad account is checked now; a bad value keeps advertising off for the whole run.
    sdk::AdSettings::LoadCurrent();
    // Has to follow LoadCurrent, so that --no-ads has the last word over the loaded settings.
    if (options.noAds) sdk::AdSettings::Current().enabled = false;

    engine::platform::DeviceInfo::SetFallbackFile(engine::platform::JoinPath(dataDir, "device-id"));
    // This just registers the hook; it runs later, from StartServices.
    Orvane::Sundial::RegisterStartupHook();
}

void ConfigureNoServices() {
    // The social SDK still starts (a game without it says so in the log), but keeps its events.
    sdk::SocialSdk::Config social;
    social.appId = "stage-solver";
    sdk::SocialSdk::Configure(social);
    sdk::RemoteSettings::Configure({});
    // Assigning a default-constructed value drops whatever ad settings the process held before.
    sdk::AdSettings::Current() = sdk::AdSettings{};
}

void StartServices() {
    engine::StartupHooks::RunAfterFirstSceneLoad();
    sdk::RemoteSettings::Fetch();
}

}  // namespace app
