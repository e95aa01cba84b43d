// The remote-settings stand-in and RemoteSetter: cache, refresh, malformed answers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "LocalServer.h"
#include "RawServer.h"
#include "ServicesFixture.h"
#include "engine/core/GameObject.h"
#include "sdk/RemoteSettings.h"
#include "flow/AsyncSceneTransfer.h"
#include "services/RemoteSetter.h"

using sdk::RemoteSettings;

namespace {

// The process id in the name keeps test processes running side by side apart. Two instances alive
// in one process would share the same file, so each test holds just one. Removal in the
// constructor clears what an aborted run with the same id left behind.
struct CacheFile {
    std::string path = (std::filesystem::temp_directory_path() / ("stepback-remote-" + std::to_string(::getpid()) + ".json")).string();
    CacheFile() { std::filesystem::remove(path); }
    ~CacheFile() { std::filesystem::remove(path); }
    void Write(const std::string& text) const { std::ofstream(path) << text; }
    std::string Read() const {
        std::ifstream in(path);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
};

RemoteSetter& AddSetter(ServicesWorld& w) {
    return *w.world.scene().CreateObject("RemoteSetter").AddComponent<RemoteSetter>();
}

}  // namespace

TEST(RemoteSettings, TheFlagIsFalseUntilStartThenTheCachedOrDefaultValue) {
    struct Case {
        const char* what;
        const char* cache;  // nullptr: no cache file
        bool expected;
    };
    // Only a real boolean in a readable cache overrides the default of true: the string "no" and
    // the broken text both end up as true, just like no cache at all.
    for (Case c : {Case{"nothing ever fetched", nullptr, true}, Case{"cached false", R"({"UI_Arrow_Inactive": false})", false},
                   Case{"cached true", R"({"UI_Arrow_Inactive": true})", true},
                   Case{"cached, not a boolean", R"({"UI_Arrow_Inactive": "no"})", true},
                   Case{"broken cache", "{oops", true}}) {
        SCOPED_TRACE(c.what);
        ServicesWorld w;
        CacheFile cache;
        if (c.cache) cache.Write(c.cache);
        RemoteSettings::Configure({"", cache.path, 1.0});
        RemoteSetter& setter = AddSetter(w);
        // The flag is a process-wide static that the ServicesWorld constructor sets to false;
        // adding the component does not change it, the first frame does.
        EXPECT_FALSE(RemoteSetter::testStage) << "before the first frame";
        w.Tick();
        EXPECT_EQ(RemoteSetter::testStage, c.expected);
        // Reading the cache is not a completed fetch, so no scene load is asked for.
        EXPECT_EQ(setter.loadRequests(), 0);
    }
}

TEST(RemoteSettings, AFetchedAnswerRefreshesTheFlagAndTheCacheAndAsksForTheGameScene) {
    ServicesWorld w;
    LocalServer server;
    // The served value is the opposite of the cached one, so each check below shows which of the
    // two the flag came from.
    server.SetBody(R"({"UI_Arrow_Inactive": false, "other": 3})", "application/json");
    CacheFile cache;
    cache.Write(R"({"UI_Arrow_Inactive": true})");
    RemoteSettings::Configure({server.Url("/settings"), cache.path, 2.0});
    RemoteSetter& setter = AddSetter(w);
    auto* transfer = w.world.scene().CreateObject("SceneTransfer").AddComponent<AsyncSceneTransfer>();
    w.Tick();
    ASSERT_TRUE(RemoteSetter::testStage) << "the cached value first";
    EXPECT_EQ(transfer->async, nullptr);
    RemoteSettings::Fetch();
    // The answer comes over a real socket, so the number of frames it takes is not fixed; the wait
    // ends at the first frame that sees the request.
    ASSERT_TRUE(w.TickUntil([&] { return setter.loadRequests() > 0; }));
    EXPECT_FALSE(RemoteSetter::testStage);
    EXPECT_EQ(setter.loadRequests(), 1);
    // The transfer gets one more frame after the request before its load is checked.
    w.Tick();
    EXPECT_NE(transfer->async, nullptr) << "the game-scene load has begun";
    EXPECT_EQ(transfer->sceneName, "InGameScene (v3.0)");
    EXPECT_NE(cache.Read().find("\"UI_Arrow_Inactive\": false"), std::string::npos) << cache.Read();

    // The next launch starts from that cache.
    RemoteSettings::Configure({"", cache.path, 2.0});
    // The fallback passed here is true, so false can only have come from the cache file.
    EXPECT_FALSE(RemoteSettings::GetBool("UI_Arrow_Inactive", true));

    // The event is never unsubscribed: another fetch asks for the scene again.
    RemoteSettings::Configure({server.Url("/settings"), cache.path, 2.0});
    RemoteSettings::Fetch();
    // The same setter counts on from 1, so 2 means its handler ran a second time.
    ASSERT_TRUE(w.TickUntil([&] { return setter.loadRequests() == 2; }));
}

TEST(RemoteSettings, FailedOrMalformedAnswersKeepTheCacheAndStillCompleteTheFetch) {
    struct Case {
        const char* what;
        int status;  // 0: nothing listening
        const char* body;
        int code;    // what the completed event hears
    };
    // The 500 case carries a well-formed body with the flag set to true, so it is the status alone
    // that must reject it. The two 200 cases fail on content instead: one does not parse, the
    // other parses but is not an object.
    for (Case c : {Case{"not JSON", 200, "<html>hello</html>", 200}, Case{"a list", 200, "[true]", 200},
                   Case{"server error", 500, R"({"UI_Arrow_Inactive": true})", 500}, Case{"refused", 0, "", 0}}) {
        SCOPED_TRACE(c.what);
        ServicesWorld w;
        std::unique_ptr<LocalServer> server;
        // This address is used only by the case with status 0; the others replace it with the
        // local server's.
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
        // Registered before the fetch starts, so the completion cannot be missed.
        RemoteSettings::OnCompleted([&](bool updated, bool changed, int code) { heard.emplace_back(updated, changed, code); });
        RemoteSetter& setter = AddSetter(w);
        w.Tick();
        RemoteSettings::Fetch();
        ASSERT_TRUE(w.TickUntil([&] { return !heard.empty(); }));
        // Neither updated nor changed, but the HTTP code is still passed on; a refused connection
        // reports 0.
        EXPECT_EQ(heard[0], std::make_tuple(false, false, c.code));
        EXPECT_EQ(setter.loadRequests(), 1) << "the game scene is asked for all the same";
        EXPECT_FALSE(RemoteSetter::testStage) << "the cached value stays";
        EXPECT_EQ(cache.Read(), cached);
        EXPECT_EQ(w.CountLines("remote settings"), 1);
    }
}

TEST(RemoteSettings, AFileSourceIsReadAtTheNextFrame) {
    ServicesWorld w;
    CacheFile cache;
    const std::string source = cache.path + ".source";
    std::ofstream(source) << R"({"UI_Arrow_Inactive": false})";
    RemoteSettings::Configure({source, cache.path, 2.0});
    RemoteSetter& setter = AddSetter(w);
    w.Tick();
    // No cache file was written, so this is the default; the source file holds false, which makes
    // the later change visible.
    EXPECT_TRUE(RemoteSetter::testStage);
    RemoteSettings::Fetch();
    // Even a local file does not complete inside Fetch itself: the count is still 0 here and
    // becomes 1 with the next tick.
    EXPECT_EQ(setter.loadRequests(), 0);
    w.Tick();
    EXPECT_EQ(setter.loadRequests(), 1);
    EXPECT_FALSE(RemoteSetter::testStage);
    // CacheFile removes only its own path, not this neighbour.
    std::filesystem::remove(source);
}
