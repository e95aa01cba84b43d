// App events: the social SDK stand-in, FacebookManager and the game flow's calls of it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ButtonStage.h"
#include "LocalServer.h"
#include "RawServer.h"
#include "ServicesFixture.h"
#include "engine/core/GameObject.h"
#include "engine/platform/WallClock.h"
#include "engine/ui/Button.h"
#include "flow/InGameManager.h"
#include "sdk/SocialSdk.h"
#include "services/FacebookManager.h"
#include "services/RemoteSetter.h"
#include "services/Retention.h"

using engine::platform::WallClock;
using sdk::AppEventParameters;
using sdk::SocialSdk;

namespace {

// The services object of the game scene: Retention and the manager linked to it.
FacebookManager& AddServices(engine::World& world) {
    // FacebookManager asks the SDK to initialise as it is added, before any frame runs, so
    // SocialSdk::Configure and the stored preferences have to be set before this function is
    // called.
    engine::GameObject& o = world.scene().CreateObject("Services");
    auto* retention = o.AddComponent<Retention>();
    auto* fb = o.AddComponent<FacebookManager>();
    // The link is made after both components exist. The manager reads the retention day through it
    // whenever an event is sent, so it must be set before the first TryStage or ClearStage.
    fb->Retention = retention;
    return *fb;
}

// "name stage" of every "try" and "clear" sent so far, in order.
std::vector<std::string> StageEvents() {
    // SocialSdk::Events() holds what was sent since the test's world was made, so the result grows
    // over a test, and each comparison has to list the earlier events too.
    std::vector<std::string> out;
    for (const SocialSdk::Record& r : SocialSdk::Events()) {
        if (r.name != "try" && r.name != "clear") continue;
        // An event without a "stage" parameter shows up as "try -1" instead of being dropped, so a
        // comparison with the expected list fails visibly.
        int stage = -1;
        // std::get<int> throws when the parameter holds another type, so a stage sent as text or
        // as a bool fails the test too.
        for (auto& [k, v] : r.parameters)
            if (k == "stage") stage = std::get<int>(v);
        out.push_back(r.name + " " + std::to_string(stage));
    }
    return out;
}

// The process id keeps test processes running side by side from sharing a file. Within one process
// the same name gives the same path again, which is why callers remove leftovers before they
// start.
std::string TempPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()))).string();
}

}  // namespace

// The calls use different numbers (7, 8, 9 and 4, 10 and 2), so a swapped argument or a value
// carried over from the previous event shows up in the comparison.
TEST(AppEvents, EveryEventCarriesItsParametersInOrder) {
    for (bool flag : {true, false}) {
        SCOPED_TRACE(flag ? "testStage on" : "testStage off");
        // A new world for each pass: the event list is reached statically, and the second pass
        // again expects exactly five events, with none left from the first.
        ServicesWorld w;
        // First launch three days ago: retention day 3.
        WallClock::Set(LocalTime(2026, 6, 1, 9, 0, 0));
        // From midnight on 29 May to 09:00 on 1 June is 3 days and 9 hours, which counts as day 3.
        // The stamp is stored before AddServices so that Retention finds it there.
        w.prefs.SetString("retentionStamp", std::to_string(Retention::ToBinary(LocalTime(2026, 5, 29, 0, 0, 0))));
        FacebookManager& fb = AddServices(w.world);
        // The flag is static and has to be set before the sends, as each event except "launch"
        // carries its value as UX_Type.
        RemoteSetter::testStage = flag;
        fb.TryStage(7);
        fb.ClearStage(8);
        fb.Launch();
        fb.Ads_IS(9, 4);
        fb.Ads_RV(10, 2);
        // The parameters are compared as ordered lists of name and value, so the order matters as
        // well as the content. A value also has to match in type: UX_Type must be a bool, and an
        // integer 1 would not equal true.
        const std::vector<std::pair<std::string, AppEventParameters>> expected = {
            {"try", {{"retention", 3}, {"stage", 7}, {"UX_Type", flag}}},
            {"clear", {{"retention", 3}, {"stage", 8}, {"UX_Type", flag}}},
            {"launch", {{"retention", 3}}},
            {"Ads_IS", {{"retention", 3}, {"stage", 9}, {"IS_totalCount", 4}, {"UX_Type", flag}}},
            {"Ads_RV", {{"retention", 3}, {"stage", 10}, {"RV_totalCount", 2}, {"UX_Type", flag}}},
        };
        const auto& got = SocialSdk::Events();
        // A fatal check, because the loop below indexes both lists with the same i and would run
        // past the end of the shorter one.
        ASSERT_EQ(got.size(), expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].name, expected[i].first);
            EXPECT_EQ(got[i].parameters, expected[i].second) << got[i].name;
            EXPECT_EQ(got[i].valueToSum, 1.0f);
        }
    }
}

// No stamp is stored here, so this is a first launch and the day is 0. The clock then jumps from 1
// June 23:59:50 to 3 June 00:10, two dates on, and the second event must still say 0: the day is
// not worked out anew for each event.
TEST(AppEvents, TheRetentionDayStaysFixedAcrossMidnight) {
    ServicesWorld w;
    WallClock::Set(LocalTime(2026, 6, 1, 23, 59, 50));
    FacebookManager& fb = AddServices(w.world);
    fb.TryStage(1);
    WallClock::Set(LocalTime(2026, 6, 3, 0, 10, 0));
    fb.TryStage(1);
    ASSERT_EQ(SocialSdk::Events().size(), 2u);
    EXPECT_EQ(SocialSdk::Events()[1].parameters[0], (std::pair<std::string, sdk::AppEventValue>{"retention", 0}));
}

TEST(AppEvents, TheEventLogAndTheSinkGetOneJsonRecordPerEvent) {
    ServicesWorld w;
    LocalServer sink;
    const std::string logPath = TempPath("stepback-events");
    std::filesystem::remove(logPath);
    SocialSdk::Configure({"100000000000001", logPath, sink.Url("/events"), false});
    FacebookManager& fb = AddServices(w.world);
    // These frames come before the stage calls so that the activation is recorded first. The
    // checks of lines[0] to lines[2] below rely on that order.
    w.Tick(2);  // initialised and activated
    RemoteSetter::testStage = true;
    fb.TryStage(3);
    fb.ClearStage(3);
    // Three records are awaited: the activation, "try" and "clear". Waiting for inFlight() to
    // reach 0 as well lets the client finish its side of the exchanges, not just the server see
    // them.
    w.TickUntil([&] { return sink.RequestCount() >= 3 && w.net().http().inFlight() == 0; });

    std::ifstream in(logPath);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    std::filesystem::remove(logPath);
    ASSERT_EQ(lines.size(), 3u) << "the activation and two events";
    // rfind with position 0 can only match at the start, so comparing with 0 means "starts with".
    // The check stops at the opening quote of the time, whose value differs from run to run.
    EXPECT_EQ(lines[0].rfind(R"({"name":"fb_mobile_activate_app","parameters":{},"time":")", 0), 0u) << lines[0];
    // Unlike the activation record, an app event also has a "value" field, written as 1.0, and its
    // parameters keep the order in which they were sent.
    EXPECT_EQ(lines[1].rfind(R"({"name":"try","value":1.0,"parameters":{"retention":0,"stage":3,"UX_Type":true},"time":")", 0), 0u)
        << lines[1];
    EXPECT_EQ(lines[2].rfind(R"({"name":"clear","value":1.0,"parameters":{"retention":0,"stage":3,"UX_Type":true},"time":")", 0), 0u)
        << lines[2];
    // The sink hears the same records, as JSON.
    auto seen = sink.Requests();
    ASSERT_EQ(seen.size(), 3u);
    std::vector<std::string> bodies;
    for (auto& r : seen) {
        EXPECT_EQ(r.contentType, "application/json");
        EXPECT_EQ(r.path, "/events");
        bodies.push_back(r.body);
    }
    // Separate requests may reach the server in another order than they were sent, so both lists
    // are sorted before they are compared. The order in the log was already checked above, which
    // has to happen before this sort. Since getline drops the line end, a log line and a request
    // body must be equal byte for byte.
    std::sort(bodies.begin(), bodies.end());
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(bodies, lines);
}

TEST(AppEvents, ASinkThatTakesNothingIsOneWarningAndTheEventLogGoesOn) {
    ServicesWorld w;
    const std::string logPath = TempPath("stepback-events-nosink");
    std::filesystem::remove(logPath);
    // ClosedPort gives a port on which nothing listens, so the posts to this sink are refused at
    // once and the test need not wait for a timeout.
    SocialSdk::Configure({"100000000000001", logPath, "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/e", false});
    FacebookManager& fb = AddServices(w.world);
    for (int i = 1; i <= 3; ++i) fb.TryStage(i);
    w.TickUntil([&] { return w.net().http().inFlight() == 0; });
    // Four records are made, three events and the activation, yet only one warning is expected.
    // The log must hold all four, so a failing sink must not stop the file.
    EXPECT_EQ(w.CountLines("event sink: events are not accepted"), 1);
    std::ifstream in(logPath);
    int lines = 0;
    for (std::string l; std::getline(in, l);) ++lines;
    std::filesystem::remove(logPath);
    EXPECT_EQ(lines, 4) << "three events and the activation";
}

TEST(AppEvents, AnEventLogThatCannotBeWrittenIsOneWarningForTheRun) {
    struct Case {
        const char* what;
        bool folder;       // a folder where the log should be
        const char* path;  // otherwise this path
        const char* why;
    };
    // The cases fail at different steps. A folder and a path below a missing folder already fail
    // when the file is opened, while /dev/full opens normally and refuses the data only when it is
    // written out.
    for (Case c : {Case{"the log is a folder", true, nullptr, "Is a directory"},
                   Case{"the disk is full", false, "/dev/full", "No space left on device"},
                   Case{"no such folder", false, "/nonexistent-stepback/events.jsonl", "No such file"}}) {
        SCOPED_TRACE(c.what);
        ServicesWorld w;
        const std::string folder = TempPath("stepback-events-folder");
        std::filesystem::create_directories(folder);
        const std::string path = c.folder ? folder : c.path;
        SocialSdk::Configure({"100000000000001", path, "", false});
        FacebookManager& fb = AddServices(w.world);
        w.Tick(2);
        for (int i = 1; i <= 5; ++i) fb.TryStage(i);
        std::filesystem::remove_all(folder);
        EXPECT_EQ(w.CountLines("app events: cannot write the event log"), 1);
        // The path and the system's reason are each counted once, like the warning itself, so the
        // one line has to name the file and say why it failed.
        EXPECT_EQ(w.CountLines(path), 1);
        EXPECT_EQ(w.CountLines(c.why), 1);
        // The activation is not part of Events(), which is why five calls give five entries here
        // although the frames above ran first.
        EXPECT_EQ(SocialSdk::Events().size(), 5u) << "the events themselves still go out";
    }
}

TEST(AppEvents, AFullEventLogMovesAsideAndTheNewestEventsAreKept) {
    ServicesWorld w;
    const std::string logPath = TempPath("stepback-events-rotate");
    std::filesystem::remove(logPath);
    // Both older names are cleared as well, since a ".2" file left by an aborted run would make
    // the check for a single older log fail.
    std::filesystem::remove(logPath + ".1");
    std::filesystem::remove(logPath + ".2");
    // The line written below takes 901 bytes, so the first records already pass 1000. A "try"
    // record is over 80 bytes long, so 60 of them come to more than 4800 bytes and the log has to
    // move aside several times, replacing the ".1" file as it goes.
    constexpr std::size_t kLimit = 1000;
    // A log left by an earlier run, already near the limit.
    std::ofstream(logPath) << std::string(900, 'x') << '\n';
    SocialSdk::Config config{"100000000000001", logPath, "", false};
    config.eventLogMaxBytes = kLimit;
    SocialSdk::Configure(config);
    FacebookManager& fb = AddServices(w.world);
    w.Tick(2);
    for (int i = 1; i <= 60; ++i) fb.TryStage(i);

    auto readLines = [](const std::string& path) {
        std::ifstream in(path);
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    };
    const auto current = readLines(logPath), previous = readLines(logPath + ".1");
    EXPECT_LE(std::filesystem::file_size(logPath), kLimit);
    EXPECT_LE(std::filesystem::file_size(logPath + ".1"), kLimit);
    EXPECT_FALSE(std::filesystem::exists(logPath + ".2")) << "one older log only";
    ASSERT_FALSE(current.empty());
    ASSERT_FALSE(previous.empty());
    // The newest event is last in the log, and the older log ends where the new one starts.
    auto stageOf = [](const std::string& line) {
        // The search text is 8 characters long, hence the 8 added below to reach the digits. A
        // line without a stage, such as the activation, gives -1.
        const std::size_t at = line.find("\"stage\":");
        return at == std::string::npos ? -1 : std::atoi(line.c_str() + at + 8);
    };
    EXPECT_EQ(stageOf(current.back()), 60);
    // If the older log ends with stage 49, the current one must begin with 50. A record lost or
    // written twice during the move would break this.
    EXPECT_EQ(stageOf(previous.back()) + 1, stageOf(current.front()));
    // The text is kept short on purpose of the count: it also matches the "cannot write the event
    // log" warning, so any such line fails the test.
    EXPECT_EQ(w.CountLines("event log"), 0) << "moving the log aside is no fault";
    std::filesystem::remove(logPath);
    std::filesystem::remove(logPath + ".1");
}

TEST(AppEvents, InitialisationActivatesTheAppOrLogsTheFailure) {
    for (bool withId : {true, false}) {
        SCOPED_TRACE(withId ? "with an application id" : "without");
        ServicesWorld w;
        SocialSdk::Configure({withId ? "100000000000001" : "", "", "", false});
        FacebookManager& fb = AddServices(w.world);
        EXPECT_EQ(FacebookManager::instance, &fb);
        // The request is made while the component is being added, but its result arrives in a
        // later frame, so the activation count is still 0 until the ticks below.
        EXPECT_EQ(SocialSdk::InitRequests(), 1);
        EXPECT_EQ(SocialSdk::Activations(), 0) << "initialisation completes in a later frame";
        w.Tick(2);
        EXPECT_EQ(SocialSdk::IsInitialized(), withId);
        EXPECT_EQ(SocialSdk::Activations(), withId ? 1 : 0);
        EXPECT_EQ(w.CountLines("Failed to Initialize the Facebook SDK"), withId ? 0 : 1);

        // A second manager: the first one stays the instance; the SDK is not started twice.
        engine::GameObject& other = w.world.scene().CreateObject("Other");
        auto* second = other.AddComponent<FacebookManager>();
        EXPECT_EQ(FacebookManager::instance, &fb);
        // With an id the SDK is already initialised and the count stays at 1. Without one the
        // first attempt failed, so the second manager asks again and the count becomes 2.
        EXPECT_EQ(SocialSdk::InitRequests(), withId ? 1 : 2);
        w.Tick(2);

        // Resume: activate again, or try to initialise again (with no hide handler of its own).
        const int activations = SocialSdk::Activations();
        // Both counts are taken after the second manager's frames have run, so the differences
        // below come from the pause and resume calls alone. Without an id, for example, the count
        // goes from 2 to 3.
        const int inits = SocialSdk::InitRequests();
        fb.OnApplicationPause(true);
        EXPECT_EQ(SocialSdk::Activations(), activations) << "pausing does nothing";
        fb.OnApplicationPause(false);
        w.Tick(2);
        EXPECT_EQ(SocialSdk::Activations(), activations + (withId ? 1 : 0));
        EXPECT_EQ(SocialSdk::InitRequests(), inits + (withId ? 0 : 1));
        (void)second;
    }
}

TEST(AppEvents, TheSdkOverlayStopsTheGameClockUntilTheGameIsShown) {
    ServicesWorld w;
    SocialSdk::Configure({"100000000000001", "", "", false});
    AddServices(w.world);
    w.Tick(2);
    // The argument says whether the game is shown, not the overlay: false means that the overlay
    // covers the game and the clock stops.
    SocialSdk::SetOverlayShown(false);
    EXPECT_EQ(w.world.time.timeScale, 0.f);
    const double before = w.world.time.time;
    w.Tick(10);
    // Exact equality is right here: with a time scale of 0 each frame adds nothing to the game
    // time, so no rounding can creep in.
    EXPECT_EQ(w.world.time.time, before);
    SocialSdk::SetOverlayShown(true);
    EXPECT_EQ(w.world.time.timeScale, 1.f);
}

// ---- the game flow's calls --------------------------------------------------------------------

TEST(AppEventsInPlay, TheFirstRunSendsClearForStageZeroThenTryForStageOne) {
    ButtonStage b;
    AddServices(b.w.world);
    // The game flow sends its stage events only with this flag on; the last test runs the same
    // flow with it off and expects none.
    b.game->m_adPrepare = true;
    b.RunReady();
    EXPECT_EQ(StageEvents(), (std::vector<std::string>{"clear 0", "try 1"}));
}

TEST(AppEventsInPlay, ARetryPressSendsTryTwiceAndAClearThenTriesTheNextStage) {
    ButtonStage b;
    AddServices(b.w.world);
    b.game->m_adPrepare = true;
    // Progress has to be stored before RunReady reads it. The events then carry the second number,
    // 6, and not the 4.
    b.w.StoreProgress(4, 6);
    b.RunReady();
    ASSERT_EQ(StageEvents(), (std::vector<std::string>{"try 6"}));
    b.retry->Press();
    // One press adds two "try" events to the one from RunReady, three in all, and all of them for
    // the same stage because a retry does not advance.
    EXPECT_EQ(StageEvents(), (std::vector<std::string>{"try 6", "try 6", "try 6"}));
    // The "clear" goes out within this call and still names stage 6. The "try" for stage 7 follows
    // only when the next RunReady starts that stage.
    b.game->GoNextStage();
    EXPECT_EQ(StageEvents().back(), "clear 6") << "the stage being left";
    b.RunReady();
    EXPECT_EQ(StageEvents(), (std::vector<std::string>{"try 6", "try 6", "try 6", "clear 6", "try 7"}));
}

TEST(AppEventsInPlay, WithAdvertisingOffNoEventIsSent) {
    ButtonStage b;
    AddServices(b.w.world);
    b.game->m_adPrepare = false;
    b.RunReady();  // a first run
    b.retry->Press();
    b.game->GoNextStage();
    b.RunReady();
    // The run takes the same steps that give "clear" and "try" events in the two tests above, so
    // an empty list shows that the flag holds back both kinds.
    EXPECT_TRUE(StageEvents().empty());
}
