/*
 * Checks the path helpers that decide where saved data lives: the default data folder, joining,
 * the test for plain names and folder creation. The data folder depends on environment variables,
 * so EnvOverride changes them for one case at a time and puts them back, while AccountHome works
 * out the expected fallback independently. The joining and naming tests are plain tables of input
 * and result. The folder test works on real files under a temporary root and removes it at the
 * end.
 */
#include "engine/platform/Paths.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "engine/platform/Log.h"

namespace fs = std::filesystem;
using namespace engine::platform;

namespace {

// Sets or clears one environment variable for the life of the object.
class EnvOverride {
public:
    // Keeps the pointer to the name, not a copy, so the name must outlive the object; string
    // literals do. A null value unsets the variable, while an empty string sets it to empty, which
    // is a different case.
    EnvOverride(const char* name, const char* value) : name_(name) {
        // Copied into a string because the pointer from getenv may stop being valid once the
        // variable is changed.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~EnvOverride() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }
private:
    const char* name_;
    std::optional<std::string> old_;
};

// The account's home folder as the password database has it; empty when it has none.
std::string AccountHome() {
    const passwd* pw = ::getpwuid(::getuid());
    // The lookup gives null when the user has no entry, and a relative folder is treated like a
    // missing one.
    return pw && pw->pw_dir && pw->pw_dir[0] == '/' ? pw->pw_dir : "";
}

TEST(PathsTest, DefaultDataDirFollowsXdgThenHome) {
    // Without HOME the data goes to the account's home folder, not to wherever the game was
    // started; one warning a run says so.
    const std::string account = AccountHome();
    const std::string noHome = account.empty() ? "./stepback-data" : JoinPath(account, ".local/share/stepback");
    // Lives across the whole table, so the two cases that fall back to the account folder must
    // share one warning.
    engine::log::Capture log;
    // An empty XDG value counts as unset, a trailing slash is not doubled, and a missing HOME does
    // not matter when XDG gives an absolute folder.
    const struct {
        const char* xdg;
        const char* home;
        std::string expected;
    } cases[] = {
        {"/data/xdg", "/home/p", "/data/xdg/stepback"},
        {"/data/xdg/", "/home/p", "/data/xdg/stepback"},
        {"", "/home/p", "/home/p/.local/share/stepback"},
        {nullptr, "/home/p", "/home/p/.local/share/stepback"},
        {"relative/dir", "/home/p", "/home/p/.local/share/stepback"},  // relative XDG value is ignored
        {nullptr, "/", "/.local/share/stepback"},
        {nullptr, "", noHome},
        {nullptr, nullptr, noHome},
        {"/data/xdg", nullptr, "/data/xdg/stepback"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("XDG_DATA_HOME=") + (c.xdg ? c.xdg : "(unset)") + " HOME=" + (c.home ? c.home : "(unset)"));
        // Both overrides end with the loop body, so no case sees the variables of the one before.
        EnvOverride xdg("XDG_DATA_HOME", c.xdg);
        EnvOverride home("HOME", c.home);
        EXPECT_EQ(DefaultDataDir(), c.expected);
    }
    int warnings = 0;
    for (const auto& line : log.Lines())
        if (line.level == engine::log::Level::Warning && line.text.find("HOME is not set") != std::string::npos) ++warnings;
    EXPECT_EQ(warnings, 1);
    if (!account.empty()) EXPECT_TRUE(log.Contains(account));
}

TEST(PathsTest, JoinPathPutsOneSeparatorBetween) {
    // An empty part adds no separator, and an absolute second part replaces the first instead of
    // being appended.
    const struct {
        const char* a;
        const char* b;
        const char* expected;
    } cases[] = {
        {"/data", "prefs.db", "/data/prefs.db"},
        {"/data/", "prefs.db", "/data/prefs.db"},
        {"data", "sub/prefs.db", "data/sub/prefs.db"},
        {"", "prefs.db", "prefs.db"},
        {"/data", "", "/data"},
        {"/data", "/abs/prefs.db", "/abs/prefs.db"},
        {"/", "prefs.db", "/prefs.db"},
    };
    for (const auto& c : cases) EXPECT_EQ(JoinPath(c.a, c.b), c.expected) << c.a << " + " << c.b;
}

TEST(PathsTest, PlainNamesCannotLeaveTheirFolder) {
    // A single dot inside a name is allowed, but two in a row rule it out anywhere, even in
    // "a...b". Both kinds of slash and the empty name are refused too.
    const struct {
        const char* name;
        bool plain;
    } cases[] = {
        {"promo_0", true},       {"VideoList", true},   {"a.b", true},         {"", false},
        {"..", false},           {"../promo", false},   {"sub/promo", false},  {"/etc/passwd", false},
        {"sub\\promo", false}, {"promo..", false},    {"a...b", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsPlainName(c.name), c.plain) << '"' << c.name << '"';
}

TEST(PathsTest, EnsureDirectoryCreatesParentsAndRejectsFiles) {
    // The process id keeps test runs at the same time out of each other's folder.
    const fs::path root = fs::temp_directory_path() / ("stepback-paths-" + std::to_string(getpid()));
    fs::remove_all(root);
    const fs::path nested = root / "a" / "b" / "c";
    EXPECT_TRUE(EnsureDirectory(nested.string()));
    EXPECT_TRUE(fs::is_directory(nested));
    EXPECT_TRUE(EnsureDirectory(nested.string())) << "an existing folder is fine";

    const fs::path file = root / "file";
    std::ofstream(file) << "x";
    EXPECT_FALSE(EnsureDirectory(file.string()));
    // A regular file cannot be a parent folder, so nothing can be created below it.
    EXPECT_FALSE(EnsureDirectory((file / "below").string()));
    // The two refusals above must not have replaced the file with a folder.
    EXPECT_TRUE(fs::is_regular_file(file));
    EXPECT_FALSE(EnsureDirectory(""));
    fs::remove_all(root);
}

}  // namespace
