/*
 * Works out the per-user data and settings folders from the environment, with the account's
 * password entry as a fallback, and provides small path helpers. Both folder functions try an
 * absolute XDG variable and then the home folder; when neither is there, one gives a relative
 * folder and the other an empty string. They only compute names, and creating a folder is left to
 * EnsureDirectory.
 */
#include "engine/platform/Paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

#include "engine/platform/Log.h"

namespace engine::platform {
namespace {

const char* NonEmptyEnv(const char* name) {
    const char* value = std::getenv(name);
    // An empty variable counts as unset.
    return value && *value ? value : nullptr;
}

// $HOME; without it the account's home folder from the password database, said once a run
// (a run from cron or `env -i` would otherwise keep its progress wherever it was started).
std::string HomeDir() {
    if (const char* home = NonEmptyEnv("HOME")) return home;
    std::string home, user;
    std::vector<char> buffer(16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    // A return of 0 with `found` still null means the account has no entry, so both are tested.
    // The strings point into `buffer` and are copied before it goes away.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/') {
        home = found->pw_dir;
        user = found->pw_name ? found->pw_name : "";
    }
    static std::once_flag warned;
    // Only the warning happens once; the lookup is repeated on each call without HOME.
    std::call_once(warned, [&] {
        if (!home.empty())
            log::Warning("HOME is not set: the game's data and settings folders are under " + home +
                         ", the home folder of user " + user);
        else
            log::Warning("HOME is not set and the account has no home folder: the game's data is kept in " +
                         (std::filesystem::current_path() / "stepback-data").string() + " and no player settings are read");
    });
    return home;
}

}  // namespace

std::string DefaultDataDir() {
    if (const char* xdg = NonEmptyEnv("XDG_DATA_HOME"); xdg && xdg[0] == '/') return JoinPath(xdg, "stepback");
    const std::string home = HomeDir();
    if (!home.empty()) return JoinPath(JoinPath(home, ".local/share"), "stepback");
    return "./stepback-data";
}

std::string DefaultConfigDir() {
    if (const char* xdg = NonEmptyEnv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') return JoinPath(xdg, "stepback");
    const std::string home = HomeDir();
    if (!home.empty()) return JoinPath(JoinPath(home, ".config"), "stepback");
    return {};
}

bool EnsureDirectory(const std::string& dir) {
    if (dir.empty()) return false;
    std::error_code ec;
    // The return value is not used, because it is false for a folder that already exists; the test
    // below decides.
    std::filesystem::create_directories(dir, ec);
    return std::filesystem::is_directory(dir, ec);
}

std::string JoinPath(const std::string& a, const std::string& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    if (b.front() == '/') return b;
    return a.back() == '/' ? a + b : a + "/" + b;
}

bool IsPlainName(std::string_view name) {
    // Two dots are refused anywhere in the name, so "a..b" fails as well as "..".
    return !name.empty() && name.find_first_of("/\\") == std::string_view::npos &&
           name.find("..") == std::string_view::npos;
}

}  // namespace engine::platform
