/*
 * Chooses the per-user data and configuration folders from the environment and provides the path
 * helpers used for them.
 */
#include "engine/platform/Paths.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace engine::platform {
namespace {

const char* NonEmptyEnv(const char* name) {
    const char* value = std::getenv(name);
    // Unset and empty variables both give null, so callers move on to their next choice.
    return value && *value ? value : nullptr;
}

}  // namespace

std::string DefaultDataDir() {
    if (const char* xdg = NonEmptyEnv("XDG_DATA_HOME"); xdg && xdg[0] == '/') return JoinPath(xdg, "stepback");
    if (const char* home = NonEmptyEnv("HOME")) return JoinPath(JoinPath(home, ".local/share"), "stepback");
    return "./stepback-data";
}

std::string DefaultConfigDir() {
    if (const char* xdg = NonEmptyEnv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') return JoinPath(xdg, "stepback");
    if (const char* home = NonEmptyEnv("HOME")) return JoinPath(JoinPath(home, ".config"), "stepback");
    return {};
}

bool EnsureDirectory(const std::string& dir) {
    if (dir.empty()) return false;
    // With an error code the filesystem calls report failure without throwing. The folder test
    // decides the result, because create_directories also returns false for a folder that already
    // exists.
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return std::filesystem::is_directory(dir, ec);
}

std::string JoinPath(const std::string& a, const std::string& b) {
    // The empty cases go first because front() and back() need at least one character.
    if (a.empty()) return b;
    if (b.empty()) return a;
    if (b.front() == '/') return b;
    return a.back() == '/' ? a + b : a + "/" + b;
}

bool IsPlainName(std::string_view name) {
    // The two dots are refused anywhere in the name, so "a..b" fails too.
    return !name.empty() && name.find_first_of("/\\") == std::string_view::npos &&
           name.find("..") == std::string_view::npos;
}

}  // namespace engine::platform
