// Runs the stepback executable headless, as a player's pointer script would drive it, and reads
// the state it leaves behind.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>
#include <sqlite3.h>
#include <sys/wait.h>

#include "ReadFile.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// One headless run in a fresh data directory; returns the dump text ("" on failure).
std::string RunStepback(const std::string& name, const std::string& args) {
    // The folder is named after the run and wiped first, so preferences saved by an earlier run
    // cannot change this one. Two runs that are compared need different names.
    fs::path work = fs::path(TEST_WORK_DIR) / name;
    fs::remove_all(work);
    fs::create_directories(work);
    fs::path dump = work / "dump.json";
    // `args` goes into the shell line as it stands: it may hold several flags, and a caller must
    // quote its own paths. `2>&1` follows the redirect to log.txt so that both streams land there.
    std::string cmd = std::string("\"") + STEPBACK_BIN + "\" --headless --data-dir \"" + (work / "data").string() +
                      "\" --dump \"" + dump.string() + "\" " + args + " > \"" + (work / "log.txt").string() +
                      "\" 2>&1";
    int rc = std::system(cmd.c_str());
    // A fatal ASSERT cannot be used in a function that returns a value. The failure is recorded
    // and the caller goes on with "", which json::parse answers with an exception.
    EXPECT_EQ(rc, 0) << cmd << "\n" << ReadFile(work / "log.txt");
    return rc == 0 ? ReadFile(dump) : std::string();
}

// What RunIn returns. Unlike RunStepback, RunIn records no failure by itself, so a test can expect
// a refusal or an error status.
struct RunResult {
    int status = -1;  // the exit status, -1 when it did not exit normally
    std::string output;
};

// One headless run with the data folder `data` (created), its output and exit status.
RunResult RunIn(const fs::path& data, const std::string& args) {
    // An existing folder is kept, not emptied: a second run on the same `data` sees the store the
    // first one left. Callers use FreshDir to start from nothing.
    fs::create_directories(data);
    const fs::path log = data.parent_path() / (data.filename().string() + "-out.txt");
    std::string cmd = std::string("\"") + STEPBACK_BIN + "\" --headless --data-dir \"" + data.string() + "\" " + args +
                      " > \"" + log.string() + "\" 2>&1";
    const int rc = std::system(cmd.c_str());
    // std::system returns a wait status, not the exit status: on Linux exit status 2 arrives as
    // 512, which WEXITSTATUS turns back into 2.
    return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, ReadFile(log)};
}


// The pointer leads into `dump`, so the dump must outlive it and must not be a temporary. Null
// means that no object has exactly this path; callers assert on it before they dereference.
const json* Object(const json& dump, const std::string& path) {
    for (const json& o : dump["objects"])
        if (o["path"] == path) return &o;
    return nullptr;
}

// Returns the first component whose "$type" matches, or null; a second one of the same type is not
// reached.
const json* Component(const json& object, const std::string& type) {
    for (const json& c : object["components"])
        if (c["$type"] == type) return &c;
    return nullptr;
}

std::string Data(const std::string& file) { return (fs::path(TEST_DATA_DIR) / file).string(); }

}  // namespace

TEST(HeadlessRunTest, DemoSceneShowsThePointerScriptsEffectAndRepeatsExactly) {
    std::string args = "--scene Demo --frames 120 --seed 7 --input \"" + Data("demo_drag.json") + "\"";
    std::string a = RunStepback("demo_a", args);
    std::string b = RunStepback("demo_b", args);
    ASSERT_FALSE(a.empty());
    // The raw text is compared, not the parsed JSON, so a change in number formatting or member
    // order counts as a difference too.
    EXPECT_EQ(a, b) << "the same flags, input and seed must give byte-identical dumps";
    json d = json::parse(a);
    EXPECT_EQ(d["frame"], 120);
    const json* f = Object(d, "/Follower");
    ASSERT_TRUE(f);
    const json* pf = Component(*f, "PointerFollower");
    ASSERT_TRUE(pf);
    EXPECT_EQ((*pf)["m_pressCount"], 1);
    EXPECT_EQ((*pf)["m_isHeld"], false) << "released at frame 100";
    EXPECT_GT((*f)["position"][0].get<double>(), 1.0) << "dragged toward the right of the screen";
}

// At the default step of 1/60 s the 420 frames are 7 s, time for the walk, the release and the
// whole rewind; a shorter run could leave the rewind half done in the dump.
TEST(HeadlessRunTest, WalkingTwoSecondsThenReleasingRewindsToTheAlterEgo) {
    std::string out = RunStepback("stage_walk", "--stage 7 --frames 420 --scene \"" + Data("../../game/data/StageLoop.json") +
                                            "\" --input \"" + Data("stage_walk_release.json") + "\"");
    ASSERT_FALSE(out.empty());
    json d = json::parse(out);
    const json* gm = Object(d, "/GameManager");
    const json* player = Object(d, "/Player");
    const json* alter = Object(d, "/AlterEgo");
    ASSERT_TRUE(gm && player && alter);
    const json* pm = Component(*player, "PlayerManager");
    ASSERT_TRUE(pm);
    EXPECT_EQ((*Component(*gm, "InGameManager"))["m_curGameState"], "Start");
    EXPECT_EQ((*pm)["m_movePosListCount"], 0) << "the path is used up by the rewind";
    EXPECT_EQ((*pm)["m_canTouch"], true);
    EXPECT_EQ((*pm)["m_isRewinding"], false);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR((*player)["position"][i].get<double>(), (*alter)["position"][i].get<double>(), 0.05)
            << "axis " << i << ": the character stands where its alter ego stood";
    // Distance from the origin over axes 0 and 2; axis 1, the height, is left out. Without this
    // check a character and an alter ego that both stayed put would pass the comparison above.
    double walked = std::hypot((*player)["position"][0].get<double>(), (*player)["position"][2].get<double>());
    EXPECT_GT(walked, 20.0) << "a two-second walk that arms the rewind leaves the start well behind";
}

// Both sides of the limit are tried: 17 must be refused and 16, the last stage, must run. A
// refused argument ends with status 2, a failed save or dump with 1 (see the tests below).
TEST(HeadlessRunTest, StageBeyondTheScenesStagesIsRefusedWithStatusTwo) {
    const fs::path work = FreshDir("stage_range");
    const std::string scene = " --scene \"" + Data("../../game/data/StageLoop.json") + "\"";
    RunResult r = RunIn(work / "data", "--frames 2 --stage 17" + scene);
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find("--stage 17 is beyond the last stage (16)"), std::string::npos) << r.output;
    r = RunIn(work / "data", "--frames 2 --stage 16" + scene);
    EXPECT_EQ(r.status, 0) << r.output;
}

TEST(HeadlessRunTest, OutputsThatWouldOverwriteTheStoreOrLogAreRefused) {
    const fs::path work = FreshDir("own_files");
    const fs::path data = work / "data";
    // SQLite keeps its journal and write-ahead log in side files named after the store, so
    // overwriting them could damage it too. "./prefs.db" is another spelling of the same file,
    // which a plain comparison of names would miss.
    for (const std::string target : {"prefs.db", "prefs.db-wal", "prefs.db-journal", "stepback.log", "./prefs.db"}) {
        SCOPED_TRACE(target);
        RunResult r = RunIn(data, "--scene Demo --frames 2 --dump \"" + (data / target).string() + "\"");
        EXPECT_EQ(r.status, 2) << r.output;
        EXPECT_NE(r.output.find("refusing to write"), std::string::npos) << r.output;
    }
}

TEST(HeadlessRunTest, ALockedStoreNeverHoldsTheRunAndWhatWasNotSavedIsSaidOnce) {
    const fs::path work = FreshDir("locked_store");
    const fs::path data = work / "data";
    // A first run makes the store; then another process takes its write lock for the whole run.
    RunResult first = RunIn(data, "--scene Demo --frames 2");
    // sqlite3_open creates a missing file, so without a successful first run the lock could be
    // taken on a new, empty store.
    ASSERT_EQ(first.status, 0) << first.output;
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((data / "prefs.db").string().c_str(), &other), SQLITE_OK);
    // IMMEDIATE takes the write lock at once; a plain BEGIN would take none until the first write,
    // and the run under test could still save.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    // The lock is released only after this call returns, so a run that waited for it without limit
    // would hang here.
    RunResult r = RunIn(data, "--stage 5 --frames 60 --scene \"" + Data("../../game/data/StageLoop.json") + "\"");
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_EQ(Count(r.output, "progress not saved"), 1) << r.output;

    // Once the lock is gone, the next run saves as usual.
    r = RunIn(data, "--stage 5 --frames 60 --scene \"" + Data("../../game/data/StageLoop.json") + "\"");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(Count(r.output, "progress not saved"), 0) << r.output;
}

TEST(HeadlessRunTest, AFailedDumpLeavesNoPartFile) {
    const fs::path work = FreshDir("dump_fail");
    // The folder "missing" does not exist, so the dump cannot be written there. The run must
    // report this and must not create the folder, which is checked below.
    RunResult r = RunIn(work / "data", "--scene Demo --frames 2 --dump \"" + (work / "missing" / "dump.json").string() + "\"");
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("dump not written"), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(work / "missing"));
    r = RunIn(work / "data", "--scene Demo --frames 2 --dump \"" + (work / "dump.json").string() + "\"");
    ASSERT_EQ(r.status, 0) << r.output;
    // A good run must not leave its temporary file behind either: any name with ".tmp" in it
    // fails. Subfolders are not searched.
    for (const auto& e : fs::directory_iterator(work))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
    EXPECT_TRUE(json::accept(ReadFile(work / "dump.json")));
}

TEST(HeadlessRunTest, TimingsReportNamesThePhasesAndWhereMemoryGoes) {
    const fs::path work = FreshDir("timings");
    RunResult r = RunIn(work / "data", "--frames 3 --timings --stage 2 --scene \"" + Data("../../game/data/StageLoop.json") + "\"");
    ASSERT_EQ(r.status, 0) << r.output;
    for (const char* line : {"timings: process start -> main", "timings: process start -> first frame",
                             "timings:   scene parse", "timings:   scene build", "memory: resident",
                             "memory:   malloc in use", "memory: largest resident mappings"})
        EXPECT_NE(r.output.find(line), std::string::npos) << line << "\n" << r.output;
}

TEST(HeadlessRunTest, ABrokenServicesFileIsOneWarningAndTheServicesRunOnTheDefaults) {
    const fs::path work = FreshDir("services-broken");
    const fs::path settings = work / "services.json";
    // The JSON breaks off after the last colon, so it cannot be parsed. The temporary stream
    // closes at the end of this statement, so the file is complete before the run starts.
    std::ofstream(settings) << "{ \"facebook\": { \"app_id\": 12 }, \"access_report\": ";
    // Without ads: the ad manager reads the user id during the first scene's load, which starts
    // the reporting package once more than the single start this test counts.
    RunResult r = RunIn(work / "data", "--scene \"InGameScene (v3.0)\" --frames 5 --events --no-ads --services \"" +
                                           settings.string() + "\"");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(Count(r.output, "services settings " + settings.string() + ": line"), 1) << r.output;
    // Started by the start-up hook (and once before, when the ad manager reads the user id).
    EXPECT_GE(Count(r.output, "[SUNDIAL] INIT"), 1) << r.output;
    // The shipped application id still initialises the social SDK: its activation is an event.
    EXPECT_EQ(Count(r.output, "event: {\"name\":\"fb_mobile_activate_app\""), 1) << r.output;
    EXPECT_NE(ReadFile(work / "data" / "events.jsonl").find("fb_mobile_activate_app"), std::string::npos);
}

TEST(HeadlessRunTest, HelpNamesTheEventLog) {
    const fs::path work = FreshDir("help-events");
    // Only standard output is redirected, so the help must go there to be found in out.txt.
    // --data-dir makes the path of the event log predictable for the check below.
    const std::string cmd = std::string("\"") + STEPBACK_BIN + "\" --help --data-dir \"" + (work / "d").string() +
                            "\" > \"" + (work / "out.txt").string() + "\"";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const std::string out = ReadFile(work / "out.txt");
    EXPECT_NE(out.find("app events are logged to " + (work / "d" / "events.jsonl").string()), std::string::npos) << out;
    EXPECT_NE(out.find("--events"), std::string::npos);
    EXPECT_NE(out.find("--services FILE"), std::string::npos);
}

namespace {

// The whole path is compared, so nested objects such as "/Canvas/Splash" are found as well as
// roots.
bool HasRoot(const json& dump, const std::string& path) {
    for (const json& o : dump["objects"])
        if (o["path"] == path) return true;
    return false;
}

}  // namespace

TEST(HeadlessRunTest, TheGameOpensOnTheSplashAndSwitchesToTheGameSceneAfterIt) {
    // 2.8 s: still the start scene; 3.5 s: the game scene, with ads on and their banner.
    const json early = json::parse(RunStepback("start-early", "--frames 168"));
    // With 60 steps a second, 168 / 60 = 2.8 s and 210 / 60 = 3.5 s: one run on each side of the
    // scene change. "/SceneTransfer" marks the first scene and "/InGameManager" the second.
    EXPECT_TRUE(HasRoot(early, "/SceneTransfer"));
    EXPECT_TRUE(HasRoot(early, "/Canvas/Splash"));
    EXPECT_FALSE(HasRoot(early, "/InGameManager"));
    const std::string late = RunStepback("start-late", "--frames 210 --seed 3");
    const json dump = json::parse(late);
    EXPECT_FALSE(HasRoot(dump, "/SceneTransfer"));
    EXPECT_TRUE(HasRoot(dump, "/InGameManager"));
    // A non-empty interstitial id is the sign that the manager started; the test for --no-ads
    // expects the same id to be empty.
    bool adsStarted = false;
    for (const json& o : dump["objects"])
        if (o["path"] == "/Ads")
            for (const json& c : o["components"])
                adsStarted |= c["$type"] == "AdsManager" && c["interstitialAdUnitId"] != "";
    EXPECT_TRUE(adsStarted);
    // The same run again leaves the same scene behind (the preferences hold per-install ids).
    json again = json::parse(RunStepback("start-late-again", "--frames 210 --seed 3"));
    // Using == inside EXPECT_TRUE keeps both dumps out of the failure message, where EXPECT_EQ
    // would print them.
    EXPECT_TRUE(again["objects"] == dump["objects"]) << "the start-up is not repeatable";
    // The reporting package started once, by itself, after the first scene.
    const fs::path log = fs::path(TEST_WORK_DIR) / "start-late" / "log.txt";
    const std::string out = ReadFile(log);
    std::size_t n = 0;
    for (std::size_t at = out.find("[SUNDIAL] INIT"); at != std::string::npos; at = out.find("[SUNDIAL] INIT", at + 1)) ++n;
    EXPECT_EQ(n, 1u) << out;
}

TEST(HeadlessRunTest, NoAdsStartsNoAdManager) {
    const json dump = json::parse(RunStepback("no-ads", "--stage 5 --frames 120 --no-ads"));
    for (const json& o : dump["objects"]) {
        if (o["path"] != "/Ads") continue;
        for (const json& c : o["components"]) {
            if (c["$type"] == "AdsManager") {
                // The component may still be in the scene with ads off; its empty id shows that it
                // did not start. A dump without "/Ads" passes as well.
                EXPECT_EQ(c["interstitialAdUnitId"], "") << "the manager started";
            }
        }
    }
    EXPECT_FALSE(HasRoot(dump, "/AdOverlay (placeholder ads)"));
}

TEST(HeadlessRunTest, ABadAdAccountIsOneWarningNamingTheKeyAndKeepsAdsOff) {
    const fs::path work = FreshDir("ads-bad-key");
    const fs::path settings = work / "services.json";
    const std::string badKey = "short-key-not-86-characters";
    std::ofstream(settings) << "{ \"ads\": { \"sdk_key\": \"" << badKey << "\", \"banner_unit\": \"00112233445566FF\" } }";
    const fs::path dumpFile = work / "dump.json";
    RunResult r = RunIn(work / "data", "--stage 5 --frames 60 --dump \"" + dumpFile.string() + "\" --services \"" +
                                           settings.string() + "\"");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(Count(r.output, "ads.sdk_key: not well formed"), 1) << r.output;
    EXPECT_EQ(Count(r.output, "ads.banner_unit: not well formed"), 1) << r.output;
    // Two values are malformed and each has its own warning with this phrase: hence 2 here, but 1
    // for each key above.
    EXPECT_EQ(Count(r.output, "advertising stays off"), 2) << r.output;
    EXPECT_EQ(r.output.find(badKey), std::string::npos) << "the key was written out";
    EXPECT_EQ(ReadFile(work / "data" / "stepback.log").find(badKey), std::string::npos);
    const json dump = json::parse(ReadFile(dumpFile));
    for (const json& o : dump["objects"]) {
        if (o["path"] != "/Ads") continue;
        for (const json& c : o["components"]) {
            if (c["$type"] == "AdsManager") {
                EXPECT_EQ(c["bannerAdUnitId"], "") << "the ad manager started";
            }
        }
    }
}

TEST(HeadlessRunTest, TappingThePromotionButtonHeadlessOnlyLogsTheStoreLink) {
    const fs::path work = FreshDir("promotion-tap");
    RunResult r = RunIn(work / "data", "--stage 2 --frames 60 --input \"" + std::string(TEST_DATA_DIR) +
                                           "/tap_promotion.json\"");
    EXPECT_EQ(r.status, 0) << r.output;
    // A count of 1 means that the scripted tap hit the button once and the link went to the log; a
    // missed tap would give 0.
    EXPECT_EQ(Count(r.output, "link not opened (headless run): https://apps.apple.com/app/id150000000"), 1) << r.output;
}
