#pragma once
// The services of a run: their settings (shipped defaults, the player's own file, --services),
// the social SDK's event log, the remote-settings cache and the reporting package's start hook.
#include <string>

#include "EngineSetup.h"
#include "Options.h"

namespace app {

// Where the app events of a data directory are logged, one JSON line each.
std::string EventLogPath(const std::string& dataDir);

// Reads the services settings and configures the stand-ins; warnings name file and key.
void ConfigureServices(const Options& options, const Paths& paths, const std::string& dataDir);

// For a process that plays stages for its own ends (the solver): no services at all. No settings
// file is read, no app event is logged or posted, no remote settings are fetched or cached, no
// ad is asked for and no access report is sent; the stages play the same without them.
void ConfigureNoServices();

// After the first scene has loaded: the start-up hooks (the reporting package) and the first
// remote-settings fetch.
void StartServices();

}  // namespace app
