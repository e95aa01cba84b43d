#pragma once
// Where the game keeps its files (preferences, log) and small path helpers.
#include <string>
#include <string_view>

namespace engine::platform {

// $XDG_DATA_HOME/stepback, else <home>/.local/share/stepback, else ./stepback-data.
// A relative XDG_DATA_HOME is ignored, as the XDG rules ask. <home> is $HOME or, when HOME is
// unset or empty, the account's home folder (one warning a run says so); ./stepback-data only
// when there is neither.
std::string DefaultDataDir();

// $XDG_CONFIG_HOME/stepback, else <home>/.config/stepback, else empty (no per-user settings).
std::string DefaultConfigDir();

// Creates the folder with its parents; true if it is a folder afterwards.
bool EnsureDirectory(const std::string& dir);

// a + "/" + b with exactly one separator between them; an empty side gives the other,
// an absolute b is returned as is.
std::string JoinPath(const std::string& a, const std::string& b);

// A name that stays inside the folder it is looked up in: not empty, no "/" or "\\", no "..".
bool IsPlainName(std::string_view name);

}  // namespace engine::platform
