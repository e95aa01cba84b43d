// The platform stand-ins the report reads: region code and device identifier.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "engine/platform/DeviceInfo.h"
#include "engine/platform/Locale.h"

using engine::platform::DeviceInfo;
using engine::platform::Locale;

TEST(Locale, TheRegionIsTheTerritoryOfTheLocaleName) {
    struct Case {
        const char* locale;
        const char* region;
    };
    // The region is what follows "_" up to a "." or "@". It is put in upper case ("pt_br" gives
    // "BR") and may be a three-digit area code such as 419. Anything that does not have the form
    // of a region, like "A B" or "USA_X", gives an empty text rather than a part of it.
    for (Case c : {Case{"en_US.UTF-8", "US"}, Case{"de_DE", "DE"}, Case{"pt_br.utf8", "BR"}, Case{"sr_RS@latin", "RS"},
                   Case{"es_419.UTF-8", "419"}, Case{"C", ""}, Case{"C.UTF-8", ""}, Case{"POSIX", ""}, Case{"en", ""},
                   Case{"en_", ""}, Case{"xx_A B", ""}, Case{"en_USA_X", ""}}) {
        EXPECT_EQ(Locale::RegionCodeOf(c.locale), c.region) << c.locale;
    }
}

TEST(Locale, LcAllWinsOverLang) {
    const char* oldAll = std::getenv("LC_ALL");
    // The values are copied because setenv and unsetenv may invalidate the text that getenv points
    // to. The old pointers serve afterwards only to tell an unset variable from an empty one.
    const std::string savedAll = oldAll ? oldAll : "";
    const char* oldLang = std::getenv("LANG");
    const std::string savedLang = oldLang ? oldLang : "";
    setenv("LANG", "fr_FR.UTF-8", 1);
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    EXPECT_EQ(Locale::RegionCode(), "FR");
    setenv("LC_ALL", "ja_JP.UTF-8", 1);
    EXPECT_EQ(Locale::RegionCode(), "JP");
    if (oldAll) setenv("LC_ALL", savedAll.c_str(), 1); else unsetenv("LC_ALL");
    if (oldLang) setenv("LANG", savedLang.c_str(), 1); else unsetenv("LANG");
}

TEST(DeviceInfo, TheIdentifierIsAnAppKeyedHashNeverTheMachineId) {
    const std::string a = DeviceInfo::IdentifierFromMachineId("0123456789abcdef0123456789abcdef");
    // Differs from the first id in the last digit alone, so an identifier built from just a part
    // of the machine id would come out the same and fail the check below.
    const std::string b = DeviceInfo::IdentifierFromMachineId("0123456789abcdef0123456789abcdee");
    EXPECT_TRUE(std::regex_match(a, std::regex("[0-9a-f]{32}"))) << a;
    EXPECT_NE(a, "0123456789abcdef0123456789abcdef");
    EXPECT_NE(a, b);
    EXPECT_EQ(a, DeviceInfo::IdentifierFromMachineId("0123456789abcdef0123456789abcdef")) << "stable";
    EXPECT_TRUE(std::regex_match(DeviceInfo::UniqueIdentifier(), std::regex("[0-9a-f]{32}")));
    EXPECT_EQ(DeviceInfo::Kind(), engine::platform::PlatformKind::Desktop);
}

TEST(DeviceInfo, AMachineIdIsReadOnlyFromASmallRegularFile) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("stepback-machineid-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // The temporary stream is closed at the end of its statement, so the text is in the file
    // before the path is returned and read.
    auto write = [&](const char* name, const std::string& text) {
        std::ofstream(dir / name) << text;
        return (dir / name).string();
    };
    const std::string pipe = (dir / "pipe").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string id = "0123456789abcdef0123456789abcdef";
    // A valid id is 32 hex digits, with spaces and line ends around it ignored. The rejected texts
    // each miss by one thing: 16 digits, a final "g", or 5032 characters that are all hex but too
    // many. Any failure gives an empty text, never part of an id.
    const struct {
        std::string path;
        std::string expected;
    } cases[] = {
        {write("ok", id + "\n"), id},
        {write("spaced", "  " + id + "  \n"), id},
        {write("short", "0123456789abcdef\n"), ""},
        {write("not hex", "0123456789abcdef0123456789abcdeg\n"), ""},
        {write("long", id + std::string(5000, 'a')), ""},
        {pipe, ""},  // a pipe without a writer is not waited on
        {"/dev/zero", ""},
        {(dir / "absent").string(), ""},
    };
    for (const auto& c : cases) EXPECT_EQ(DeviceInfo::MachineIdFromFile(c.path), c.expected) << c.path;
    std::filesystem::remove_all(dir);
}
