// stepback-solver: the stage solver on its own, `stepback-solver --solve N [--check] ...`; the
// same options as `stepback --solve`.
#include <cstdio>
#include <string>
#include <vector>

#include "EngineSetup.h"
#include "Options.h"
#include "SolverCommand.h"
#include "engine/platform/Paths.h"

// Exits with 2 for unusable options, 1 when the data directory cannot be made, and otherwise with
// the solver's own status.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = app::ParseOptions(args, error);
    if (!options) {
        std::fprintf(stderr, "stepback-solver: %s\n%s", error.c_str(), app::UsageText());
        return 2;
    }
    // Help and a missing stage number print the same usage text; only the exit status tells them
    // apart, 0 for help and 2 for the other.
    if (options->help || options->solve == 0) {
        std::fputs("usage: stepback-solver --solve N [options]; the solver's options of:\n", stdout);
        std::fputs(app::UsageText(), stdout);
        return options->help ? 0 : 2;
    }
    app::Paths paths = app::FindPaths();
    app::RegisterAllTypes();
    const std::string dataDir = options->dataDir.empty() ? engine::platform::DefaultDataDir() : options->dataDir;
    // Checked before the solver starts, so an unusable directory ends the run before any search.
    if (!engine::platform::EnsureDirectory(dataDir)) {
        std::fprintf(stderr, "stepback-solver: cannot create the data directory %s\n", dataDir.c_str());
        return 1;
    }
    return solver::RunSolver(*options, paths);
}
