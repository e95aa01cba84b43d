// The services settings: layers, and one clear warning per bad file or key.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "ServicesFixture.h"
#include "sdk/ServicesSettings.h"

using sdk::ServicesSettings;

namespace {

// The folder is emptied on creation and deleted at the end, so files from a crashed run or an
// earlier case cannot leak in. Its name depends only on the process id: a second object in the
// same process would wipe the first one's files, so keep one alive at a time.
struct TempDir {
    std::filesystem::path path;
    TempDir() {
        path = std::filesystem::temp_directory_path() / ("stepback-settings-" + std::to_string(::getpid()));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    // Creates the parent folders too, so a name such as "assets/services.json" works, and returns
    // the full path for use as a layer. The file is closed by the time this returns.
    std::string Write(const std::string& name, const std::string& text) const {
        std::filesystem::path p = path / name;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p) << text;
        return p.string();
    }
};

// Opens with a comment line on purpose: the tests load this text without a warning, so the loader
// has to accept comments in its JSON.
const char* kDefaults = R"(// shipped
{
  "app": { "package_name": "com.example.game" },
  "facebook": { "app_id": "123456", "event_sink": "" },
  "remote_settings": { "source": "remote.json", "timeout_seconds": 10 },
  "access_report": { "production_host": "access.example", "development_host": "127.0.0.1", "timeout_seconds": 10 }
})";

}  // namespace

TEST(ServicesSettings, LaterLayersOverrideKeyByKey) {
    ServicesWorld w;
    TempDir dir;
    const std::string shipped = dir.Write("assets/services.json", kDefaults);
    const std::string user = dir.Write("config/services.json",
                                       R"({"facebook": {"event_sink": "http://127.0.0.1:9/sink"},
                                          "access_report": {"development_host": "10.0.0.5"}})");
    const std::string given = dir.Write("given.json", R"({"access_report": {"development_host": "localhost"},
                                                         "remote_settings": {"source": "https://cfg.example/r.json"}})");
    // These settings belong to the current world, so `w` has to exist before this call.
    ServicesSettings& s = ServicesSettings::Current();
    // The flag beside each path says whether the file is required: a missing required file is
    // warned about, a missing optional one is passed over in silence.
    s.Load({{shipped, true}, {user, false}, {given, true}});
    EXPECT_EQ(s.Text("facebook.app_id"), "123456");
    EXPECT_EQ(s.Text("facebook.event_sink"), "http://127.0.0.1:9/sink");
    EXPECT_EQ(s.Text("access_report.development_host"), "localhost");
    EXPECT_EQ(s.Text("access_report.production_host"), "access.example");
    EXPECT_EQ(s.Text("remote_settings.source"), "https://cfg.example/r.json");
    EXPECT_EQ(s.Number("access_report.timeout_seconds"), 10.0);
    // The text after `<<` is evaluated only when the check fails, so `front()` is never called on
    // an empty list.
    EXPECT_TRUE(w.log.Lines().empty()) << w.log.Lines().front().text;

    // A file source is named relative to the file that names it.
    s.Load({{shipped, true}});
    // "remote.json" named in assets/services.json becomes the assets/remote.json path under the
    // test folder, whatever the working directory is. The https source above came through
    // unchanged.
    EXPECT_EQ(s.Text("remote_settings.source"), (dir.path / "assets/remote.json").lexically_normal().string());
}

// Every case loads the good shipped file and then one bad override, and expects a single short
// warning and an unchanged value for `key`.
TEST(ServicesSettings, BadFilesAndKeysAreOneWarningEachAndTheEarlierValueStays) {
    enum class Make { File, Missing, Folder, Pipe };
    struct Case {
        const char* what;
        std::string text;                   // the override file's text
        // Each fragment must occur in the same line, so a case can ask for the file, the key and
        // the reason together.
        std::vector<std::string> warnings;  // fragments of the one warning line
        const char* key;                    // a key whose shipped value must stay
        Make make = Make::File;
    };
    std::string deep;  // 100,000 objects inside one another
    // Each level adds 5 characters and one closing brace, about 600,000 bytes in all. That is
    // under the 1 MB limit, so the depth check has to reject it and not the size check.
    for (int i = 0; i < 100000; ++i) deep += "{\"a\":";
    deep += "1" + std::string(100000, '}');
    // Each text is wrong in one respect only. The oversized file, for instance, is a valid
    // override followed by 1 MB of spaces, so accepting it would change `app_id` to 9. In "got 0;"
    // the semicolon makes sure that the value ends there.
    const std::vector<Case> cases = {
        {"missing file", "", {"override.json", "no such file"}, "facebook.app_id", Make::Missing},
        {"a folder", "", {"override.json", "a folder, not a file"}, "facebook.app_id", Make::Folder},
        {"a pipe", "", {"override.json", "not a regular file"}, "facebook.app_id", Make::Pipe},
        {"larger than a settings file", R"({"facebook": {"app_id": "9"}})" + std::string(1024 * 1024, ' '),
         {"override.json", "more than the 1 MB allowed"}, "facebook.app_id"},
        {"nested 100000 deep", deep, {"override.json", "deeper than 64 levels"}, "facebook.app_id"},
        {"broken JSON", "{ \"facebook\": { \"app_id\": \"9\" ", {"override.json", "line"}, "facebook.app_id"},
        {"not an object", "[1, 2]", {"override.json", "expected an object"}, "facebook.app_id"},
        {"wrong type", R"({"facebook": {"app_id": 42}})", {"override.json", "\"facebook.app_id\"", "digits", "got a number"},
         "facebook.app_id"},
        {"not only digits", R"({"facebook": {"app_id": "12a4"}})",
         {"\"facebook.app_id\"", "got a text with characters other than digits"}, "facebook.app_id"},
        {"host with a scheme", R"({"access_report": {"development_host": "http://evil.example/x"}})",
         {"override.json", "\"access_report.development_host\"", "host", "got a text with a scheme"},
         "access_report.development_host"},
        {"host with a port", R"({"access_report": {"development_host": "evil.example:80"}})",
         {"\"access_report.development_host\"", "got a text with a port"}, "access_report.development_host"},
        {"sink not http", R"({"facebook": {"event_sink": "file:///etc/passwd"}})",
         {"override.json", "\"facebook.event_sink\"", "got a URL that is not http or https"}, "facebook.event_sink"},
        // A number out of range is named with its value and the range it missed.
        {"timeout out of range", R"({"access_report": {"timeout_seconds": 0}})",
         {"override.json", "\"access_report.timeout_seconds\"", "above 0 and at most 300", "got 0;"},
         "access_report.timeout_seconds"},
        {"timeout far out of range", R"({"remote_settings": {"timeout_seconds": 1e10}})",
         {"\"remote_settings.timeout_seconds\"", "at most 300", "got 10000000000"}, "remote_settings.timeout_seconds"},
        {"timeout as a text", R"({"access_report": {"timeout_seconds": "10"}})",
         {"\"access_report.timeout_seconds\"", "got a text"}, "access_report.timeout_seconds"},
        {"unknown key", R"({"facebok": {"app_id": "1"}})", {"override.json", "\"facebok.app_id\"", "not a services setting"},
         "facebook.app_id"},
        {"unknown key of 100000 characters", "{\"" + std::string(100000, 'k') + "\": 1}",
         {"override.json", "(100000 characters)", "not a services setting"}, "facebook.app_id"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ServicesWorld w;
        TempDir dir;
        const std::string shipped = dir.Write("services.json", kDefaults);
        // Reads the shipped file alone for comparison. The world's log is already capturing, so
        // this load must be silent too, or the count of one warning below would fail.
        ServicesSettings fresh;
        fresh.Load({{shipped, true}});
        // Text and number are joined so that one comparison serves keys of both kinds: a timeout
        // of 10 adds "10.000000" to the string.
        const std::string before = fresh.Has(c.key) ? fresh.Text(c.key) + std::to_string(fresh.Number(c.key)) : "";

        // For the missing-file case the path is only named and nothing is created there.
        const std::string override = (dir.path / "override.json").string();
        switch (c.make) {
        case Make::File: dir.Write("override.json", c.text); break;
        case Make::Missing: break;
        case Make::Folder: std::filesystem::create_directories(override); break;
        // Nobody writes to this pipe, so a loader that opened it before checking its type could
        // wait for ever.
        case Make::Pipe: ASSERT_EQ(::mkfifo(override.c_str(), 0600), 0); break;
        }
        ServicesSettings s;
        // The override is marked as required; as an optional layer the missing file would give no
        // warning.
        s.Load({{shipped, true}, {override, true}});
        ASSERT_EQ(w.log.Lines().size(), 1u);
        const auto& line = w.log.Lines()[0];
        EXPECT_EQ(line.level, engine::log::Level::Warning);
        EXPECT_EQ(line.text.find('\n'), std::string::npos) << "one line";
        // The unknown key of 100,000 characters would break this limit if it were printed whole,
        // which is why its warning gives the length.
        EXPECT_LT(line.text.size(), 400u) << "readable";
        for (const std::string& f : c.warnings) EXPECT_NE(line.text.find(f), std::string::npos) << line.text;
        // Texts are never echoed (they may be account identifiers).
        EXPECT_EQ(line.text.find("evil.example"), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find("12a4"), std::string::npos) << line.text;
        EXPECT_EQ(s.Text(c.key) + std::to_string(s.Number(c.key)), before);
    }
}

// Optional excuses only a file that is absent. Something that exists under the name but cannot be
// read as a file is still reported, since the user evidently meant to put settings there.
TEST(ServicesSettings, AnOptionalLayerThatIsThereButNoFileIsWarnedAbout) {
    ServicesWorld w;
    TempDir dir;
    const std::string folder = (dir.path / "services.json").string();
    std::filesystem::create_directories(folder);
    ServicesSettings s;
    s.Load({{folder, false}});
    ASSERT_EQ(w.log.Lines().size(), 1u);
    EXPECT_NE(w.log.Lines()[0].text.find("a folder, not a file"), std::string::npos) << w.log.Lines()[0].text;
}

// With no layer loaded, Text gives an empty string rather than failing, so use Has to tell a key
// that was never set from one that holds an empty text.
TEST(ServicesSettings, AMissingOptionalLayerIsSilentAndNoFileMeansNoValues) {
    ServicesWorld w;
    ServicesSettings s;
    s.Load({{"/nonexistent/stepback/services.json", false}});
    EXPECT_TRUE(w.log.Lines().empty());
    EXPECT_EQ(s.Text("access_report.development_host"), "");
    EXPECT_FALSE(s.Has("facebook.app_id"));
}

// Checks the real asset file against the loader's own key list, so a key added to Keys() without a
// shipped value fails here.
TEST(ServicesSettings, TheShippedFileIsCompleteAndValid) {
    ServicesWorld w;
    const std::string shipped = std::string(SERVICES_TEST_ASSETS) + "/services.json";
    ServicesSettings s;
    s.Load({{shipped, true}});
    EXPECT_TRUE(w.log.Lines().empty()) << w.log.Lines().front().text;
    for (const std::string& key : ServicesSettings::Keys()) EXPECT_TRUE(s.Has(key)) << key;
    // A source that names a file is already resolved against the settings file's folder, so this
    // catches a shipped name that points at nothing. Shipping a URL instead would make this check
    // fail.
    EXPECT_TRUE(std::filesystem::exists(s.Text("remote_settings.source")));
}
