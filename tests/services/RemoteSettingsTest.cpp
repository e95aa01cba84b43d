// The remote-settings stand-in and RemoteSetter: cache, refresh, malformed answers.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <tuple>

#include "LocalServer.h"
#include "RawServer.h"
#include "ServicesFixture.h"
#include "engine/core/GameObject.h"
#include "sdk/RemoteSettings.h"
#include "flow/AsyncSceneTransfer.h"
#include "services/RemoteSetter.h"

using sdk::RemoteSettings;

namespace {

// Creating one deletes the file at its path and destroying it does so again, so each case starts
// with no cache unless it calls Write. The path depends only on the process id: parallel test
// processes stay apart, but two objects alive in one process would share, and delete, the same
// file.
struct CacheFile {
    std::string path = (std::filesystem::temp_directory_path() / ("stepback-remote-" + std::to_string(::getpid()) + ".json")).string();
    CacheFile() { std::filesystem::remove(path); }
    ~CacheFile() { std::filesystem::remove(path); }
    // The stream is a temporary that closes when the statement ends, so the whole text is on disk
    // before Configure or Fetch can look for it.
    void Write(const std::string& text) const { std::ofstream(path) << text; }
    // Returns the exact bytes, including the final newline that one test compares; a file that
    // cannot be opened reads as an empty string.
    std::string Read() const {
        std::ifstream in(path);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
};

// The component belongs to the world's scene, so the reference must not be kept longer than `w`.
RemoteSetter& AddSetter(ServicesWorld& w) {
    return *w.world.scene().CreateObject("RemoteSetter").AddComponent<RemoteSetter>();
}

}  // namespace

// Fetch is never called here, so the flag can only come from the cache or from the default, and no
// scene load is requested. `testStage` is static: when one case leaves it true, the check before
// the next case's first frame shows that a new world puts it back to false.
TEST(RemoteSettings, TheFlagIsFalseUntilStartThenTheCachedOrDefaultValue) {
    struct Case {
        const char* what;
        const char* cache;  // nullptr: no cache file
        bool expected;
    };
    // A cache an earlier version took from a deep answer.
    const std::string deepCache = std::string(100000, '[') + std::string(100000, ']');
    // Only a readable cache holding the boolean false turns the flag off. No cache, broken JSON,
    // too deep a nesting and a text in place of a boolean all end in the default, true.
    for (Case c : {Case{"nothing ever fetched", nullptr, true}, Case{"cached false", R"({"UI_Arrow_Inactive": false})", false},
                   Case{"nested 100000 deep", deepCache.c_str(), true},
                   Case{"cached true", R"({"UI_Arrow_Inactive": true})", true},
                   Case{"cached, not a boolean", R"({"UI_Arrow_Inactive": "no"})", true},
                   Case{"broken cache", "{oops", true}}) {
        SCOPED_TRACE(c.what);
        ServicesWorld w;
        CacheFile cache;
        if (c.cache) cache.Write(c.cache);
        RemoteSettings::Configure({"", cache.path, 1.0});
        RemoteSetter& setter = AddSetter(w);
        EXPECT_FALSE(RemoteSetter::testStage) << "before the first frame";
        w.Tick();
        EXPECT_EQ(RemoteSetter::testStage, c.expected);
        EXPECT_EQ(setter.loadRequests(), 0);
    }
}

// The cache says true and the server says false, so each step shows which of the two is in force:
// true after the first frame, false once the fetch completes.
TEST(RemoteSettings, AFetchedAnswerRefreshesTheFlagAndTheCacheAndAsksForTheGameScene) {
    ServicesWorld w;
    LocalServer server;
    server.SetBody(R"({"UI_Arrow_Inactive": false, "other": 3})", "application/json");
    CacheFile cache;
    cache.Write(R"({"UI_Arrow_Inactive": true})");
    RemoteSettings::Configure({server.Url("/settings"), cache.path, 2.0});
    RemoteSetter& setter = AddSetter(w);
    auto* transfer = w.world.scene().CreateObject("SceneTransfer").AddComponent<AsyncSceneTransfer>();
    w.Tick();
    ASSERT_TRUE(RemoteSetter::testStage) << "the cached value first";
    // A cached value sets the flag but does not start the scene load; that waits for a completed
    // fetch.
    EXPECT_EQ(transfer->async, nullptr);
    RemoteSettings::Fetch();
    // The answer arrives over a real socket, so the number of frames is not fixed. TickUntil gives
    // up after 3000 frames rather than hang.
    ASSERT_TRUE(w.TickUntil([&] { return setter.loadRequests() > 0; }));
    EXPECT_FALSE(RemoteSetter::testStage);
    EXPECT_EQ(setter.loadRequests(), 1);
    // The request is counted first; the transfer gets one more frame to act on it before `async`
    // is checked.
    w.Tick();
    EXPECT_NE(transfer->async, nullptr) << "the game-scene load has begun";
    EXPECT_EQ(transfer->sceneName, "InGameScene (v3.0)");
    // Written compactly: one line, however the answer was laid out.
    EXPECT_EQ(cache.Read(), "{\"UI_Arrow_Inactive\":false,\"other\":3}\n");

    // The next launch starts from that cache.
    RemoteSettings::Configure({"", cache.path, 2.0});
    // The default passed is true, so false can only have been read from the cache file written by
    // the fetch above.
    EXPECT_FALSE(RemoteSettings::GetBool("UI_Arrow_Inactive", true));

    // The event is never unsubscribed: another fetch asks for the scene again.
    RemoteSettings::Configure({server.Url("/settings"), cache.path, 2.0});
    RemoteSettings::Fetch();
    // The same setter counts on from 1 to 2; a setter that listened only once would stay at 1 and
    // time out here.
    ASSERT_TRUE(w.TickUntil([&] { return setter.loadRequests() == 2; }));
}

// Each case spoils the fetch in one way and expects the same outcome: the event fires with nothing
// updated, the scene is still requested, and flag and cache file keep the earlier value. The
// player therefore gets into the game even when the settings service is down.
TEST(RemoteSettings, FailedOrMalformedAnswersKeepTheCacheAndStillCompleteTheFetch) {
    struct Case {
        const char* what;
        int status;  // 0: nothing listening
        const char* body;
        int code;    // what the completed event hears
        const char* warning;  // a fragment of the one warning
    };
    // 20,000 lists inside one another: 40 KB, under the size cap.
    const std::string deep = std::string(20000, '[') + std::string(20000, ']');
    // Says the opposite of the cached false. If the body of a 500, 301 or 302 were used, the flag
    // would turn true and the cache file would change.
    const std::string good = R"({"UI_Arrow_Inactive": true})";
    // The code passed on is the HTTP status even when the body is unusable, so malformed answers
    // report 200. Only the refused connection, which never got a status, reports 0.
    for (Case c : {Case{"not JSON", 200, "<html>hello</html>", 200, "answer: line 1"},
                   Case{"a list", 200, "[true]", 200, "expected an object"},
                   Case{"nested 20000 deep", 200, deep.c_str(), 200, "answer: nests deeper than 64 levels"},
                   Case{"server error", 500, good.c_str(), 500, "HTTP status 500"},
                   // No redirect is followed, so its page is no answer.
                   Case{"moved", 301, good.c_str(), 301, "HTTP status 301 (a redirect"},
                   Case{"found elsewhere", 302, good.c_str(), 302, "HTTP status 302 (a redirect"},
                   Case{"refused", 0, "", 0, "fetch failed"}}) {
        SCOPED_TRACE(c.what);
        ServicesWorld w;
        // Declared outside the `if` so that the server keeps running until the fetch has finished.
        std::unique_ptr<LocalServer> server;
        // Stays in use only for the case with status 0; the others replace it with the address of
        // their own server.
        std::string url = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/settings";
        if (c.status) {
            server = std::make_unique<LocalServer>();
            server->SetStatus(c.status);
            server->SetBody(c.body);
            url = server->Url("/settings");
        }
        CacheFile cache;
        const std::string cached = R"({"UI_Arrow_Inactive": false})";
        cache.Write(cached);
        RemoteSettings::Configure({url, cache.path, 2.0});
        std::vector<std::tuple<bool, bool, int>> heard;
        // Registered before Fetch so that the completion cannot be missed.
        RemoteSettings::OnCompleted([&](bool updated, bool changed, int code) { heard.emplace_back(updated, changed, code); });
        RemoteSetter& setter = AddSetter(w);
        w.Tick();
        RemoteSettings::Fetch();
        ASSERT_TRUE(w.TickUntil([&] { return !heard.empty(); }));
        EXPECT_EQ(heard[0], std::make_tuple(false, false, c.code));
        EXPECT_EQ(setter.loadRequests(), 1) << "the game scene is asked for all the same";
        EXPECT_FALSE(RemoteSetter::testStage) << "the cached value stays";
        EXPECT_EQ(cache.Read(), cached);
        // Exactly one line for the whole failed fetch: neither the setter nor the following frames
        // may repeat the warning. The next check ties it to the cause given in the table.
        EXPECT_EQ(w.CountLines("remote settings"), 1);
        EXPECT_EQ(w.CountLines(c.warning), 1);
    }
}

// A source may be a file path instead of a URL. With no cache file the flag starts at the default,
// true, so the change to false must come from the source file.
TEST(RemoteSettings, AFileSourceIsReadAtTheNextFrame) {
    ServicesWorld w;
    CacheFile cache;
    // CacheFile deletes only its own path, so this second file is removed by hand at the end of
    // the test.
    const std::string source = cache.path + ".source";
    std::ofstream(source) << R"({"UI_Arrow_Inactive": false})";
    RemoteSettings::Configure({source, cache.path, 2.0});
    RemoteSetter& setter = AddSetter(w);
    w.Tick();
    EXPECT_TRUE(RemoteSetter::testStage);
    RemoteSettings::Fetch();
    // Fetch only schedules the read. Even for a local file the completed event waits for the next
    // frame, so callers never hear it from inside Fetch.
    EXPECT_EQ(setter.loadRequests(), 0);
    w.Tick();
    EXPECT_EQ(setter.loadRequests(), 1);
    EXPECT_FALSE(RemoteSetter::testStage);
    std::filesystem::remove(source);
}

TEST(RemoteSettings, ASourceFileMustBeASmallShallowRegularFile) {
    enum class Make { File, Folder, Pipe, Device };
    struct Case {
        const char* what;
        Make make;
        std::string text;
        const char* warning;  // a fragment of the one warning
        int code = 0;         // what the completed event hears: 200 once the file was read
    };
    // Valid, shallow JSON whose 70,000 characters of padding exceed 64 KB (65,536 bytes), so size
    // alone must reject it. It says true against a cached false, which would expose an accepted
    // answer.
    const std::string shallowButLong = R"({"UI_Arrow_Inactive": true, "pad": ")" + std::string(70000, 'x') + "\"}";
    // 60,000 bytes, just below the 64 KB limit, so this text is read in full and only its depth
    // can reject it.
    const std::string deepButSmall = std::string(30000, '[') + std::string(30000, ']');
    // Size is judged before depth: 100,000 lists take 200,000 bytes and get the size warning with
    // code 0, while 30,000 lists pass the size limit and get the depth warning with code 200.
    const Case cases[] = {
        {"a folder", Make::Folder, "", "a folder, not a file"},
        {"a pipe with no writer", Make::Pipe, "", "not a regular file"},
        {"an endless device", Make::Device, "", "not a regular file"},
        {"longer than an answer may be", Make::File, shallowButLong, "more than the 64 KB allowed"},
        {"nested 30000 deep", Make::File, deepButSmall, "deeper than 64 levels", 200},
        {"nested 100000 deep", Make::File, std::string(100000, '[') + std::string(100000, ']'), "more than the 64 KB allowed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ServicesWorld w;
        CacheFile cache;
        const std::string cached = R"({"UI_Arrow_Inactive": false})";
        cache.Write(cached);
        std::string source = cache.path + ".source";
        // Uses remove_all because a leftover from an earlier case may be a folder with the same
        // name.
        std::filesystem::remove_all(source);
        switch (c.make) {
        case Make::File: std::ofstream(source) << c.text; break;
        case Make::Folder: std::filesystem::create_directories(source); break;
        // Opening a pipe for reading normally blocks until a writer appears, so a source opened
        // without checking its type would hang the test.
        case Make::Pipe: ASSERT_EQ(::mkfifo(source.c_str(), 0600), 0); break;
        // Replaces the temporary path with a system device that never reaches an end; the cleanup
        // at the end of the loop has to skip it for that reason.
        case Make::Device: source = "/dev/zero"; break;
        }
        RemoteSettings::Configure({source, cache.path, 2.0});
        std::vector<std::tuple<bool, bool, int>> heard;
        RemoteSettings::OnCompleted([&](bool updated, bool changed, int code) { heard.emplace_back(updated, changed, code); });
        RemoteSettings::Fetch();
        // Two frames rather than one, so that a completion delivered twice would show up in the
        // size check.
        w.Tick(2);
        ASSERT_EQ(heard.size(), 1u) << "the fetch completes all the same";
        EXPECT_EQ(heard[0], std::make_tuple(false, false, c.code));
        EXPECT_FALSE(RemoteSettings::GetBool("UI_Arrow_Inactive", true)) << "the cached value stays";
        EXPECT_EQ(cache.Read(), cached);
        ASSERT_EQ(w.CountLines("remote settings"), 1);
        // The warning has to name the source, so that whoever reads the log knows which file to
        // correct.
        EXPECT_EQ(w.CountLines(source), 1);
        EXPECT_EQ(w.CountLines(c.warning), 1);
        if (c.make != Make::Device) std::filesystem::remove_all(source);
    }
}
