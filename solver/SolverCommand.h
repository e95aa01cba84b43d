#pragma once
// `--solve N`: the solver's command line (shared by `stepback --solve` and `stepback-solver`).
#include "EngineSetup.h"
#include "Options.h"

namespace solver {

// Without --check: searches the shortest plan and reports it (and writes it with --write-plan).
// With --check: proves the shipped solution: it clears, its events are its plan's, the release
// window of each of its rewinds, and that no plan of the proof's space with fewer rewinds clears.
// With --tune FILE: stretches the holds of FILE's moves until they clear. Returns the exit status.
int RunSolver(const app::Options& options, const app::Paths& paths);

// Writes `text` to `path` through a temporary file beside it and a rename, so a failed write
// leaves what was there. Refuses a path that is not a regular file (a folder, a device) and the
// files of `ownFiles` (the store, its journals, the log). False with `error` set.
bool WriteFileSafely(const std::string& path, const std::string& text, const std::vector<std::string>& ownFiles,
                     std::string& error);

}  // namespace solver
