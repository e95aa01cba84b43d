// The daily access report against a real server on a loopback port.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>

#include "LocalServer.h"
#include "RawServer.h"
#include "ServicesFixture.h"
#include "engine/platform/AdvertisingId.h"
#include "engine/platform/DeviceInfo.h"
#include "engine/platform/WallClock.h"
#include "sdk/ServicesSettings.h"
#include "services/reporting/Sundial.h"

using engine::platform::WallClock;
using Orvane::Sundial;
using Form = std::vector<std::pair<std::string, std::string>>;

namespace {

// Keeps the order and any duplicates, so comparing the result with a list checks the order of the
// posted fields as well as their presence.
std::vector<std::string> Names(const Form& form) {
    std::vector<std::string> names;
    for (auto& [n, v] : form) names.push_back(n);
    return names;
}

// Gives the first match. The "<absent>" marker keeps a missing field apart from one sent with an
// empty value, as deeplink_content is.
std::string Field(const Form& form, const std::string& name) {
    for (auto& [n, v] : form)
        if (n == name) return v;
    return "<absent>";
}

// A world whose development endpoint is `port` on the loopback address.
struct ReportWorld : ServicesWorld {
    // Settings, port and clock are all in place before a test starts the package. The clock stands
    // at 10:00 UTC on 24 December 2026, the time from which the day changes in the tests are
    // counted.
    explicit ReportWorld(int port) {
        auto& s = sdk::ServicesSettings::Current();
        s.Set("access_report.development_host", "127.0.0.1");
        s.Set("access_report.timeout_seconds", 2);
        // The space and the ampersand are there to show escaping: unescaped, the ampersand would
        // end the field early.
        s.Set("app.package_name", "com.orvane.step back&more");
        Orvane::Accessor::developmentPort = port;
        WallClock::Set(std::chrono::sys_days(std::chrono::year(2026) / 12 / 24) + std::chrono::hours(10));
    }
    // One start of the package (a launch), run until its report chain has ended.
    void Launch() {
        Sundial::AfterSceneLoad();
        Settle();
    }
    // Both counts have to reach zero. After a failed post there is a second in which no request is
    // out but the retry is still to come, and a launch has to last through it.
    void Settle() {
        TickUntil([this] { return net().http().inFlight() == 0 && net().pendingCalls() == 0; });
    }
};

// In posting order. Optional fields come after these, so a test appends them to a copy.
const std::vector<std::string> kBaseFields = {"cc", "platform", "package_name", "cuid", "idfv", "access_type"};

}  // namespace

TEST(AccessReport, TheFirstLaunchPostsAnInstallWithItsFieldsInOrder) {
    LocalServer server;
    ReportWorld w(server.port());
    // The country code "BR" expected below comes from this locale, so it has to be set before the
    // launch. The environment belongs to the whole process, hence the unsetenv right after.
    setenv("LC_ALL", "pt_BR.UTF-8", 1);
    w.Launch();
    unsetenv("LC_ALL");

    auto seen = server.Requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].path, "/client/access");
    EXPECT_EQ(seen[0].contentType, "application/x-www-form-urlencoded");
    const Form& f = seen[0].form;
    // Desktop has no advertising identifier: tracking is stored as off, so no "idfa".
    EXPECT_EQ(Names(f), kBaseFields);
    EXPECT_EQ(Field(f, "cc"), "BR");
    EXPECT_EQ(Field(f, "platform"), "unknown");
    EXPECT_EQ(Field(f, "package_name"), "com.orvane.step back&more") << "each field is escaped";
    // The form above is already decoded, so the exact escapes are checked in the raw body: %20 for
    // the space and %26 for the ampersand.
    EXPECT_NE(seen[0].body.find("package_name=com.orvane.step%20back%26more"), std::string::npos);
    EXPECT_EQ(Field(f, "access_type"), "install");
    EXPECT_EQ(Field(f, "idfv"), engine::platform::DeviceInfo::UniqueIdentifier());
    EXPECT_TRUE(std::regex_match(Field(f, "idfv"), std::regex("[0-9a-f]{32}")));
    // The custom user id was made before the form and is kept.
    EXPECT_EQ(Field(f, "cuid"), w.prefs.GetString("PREF_IDCU"));
    EXPECT_TRUE(std::regex_match(Field(f, "cuid"), std::regex("[0-9a-f]{32}")));
    // The default of -1 tells a stored 0 (tracking off) from a key that was not written.
    EXPECT_EQ(w.prefs.GetInt("PREF_TRACKING_ENABLED", -1), 0);
    EXPECT_EQ(w.prefs.GetString("PREF_LAST_ACCESS_DATE"), "12/24/2026");

    EXPECT_EQ(w.CountLines("[SUNDIAL] INIT"), 1);
    EXPECT_EQ(w.CountLines("[SUNDIAL] SUCCESSFUL: 200"), 1);
    EXPECT_EQ(w.CountLines("[SUNDIAL] ERROR"), 0);
    // Nothing the report sends is written to the log.
    for (const auto& line : w.log.Lines()) {
        EXPECT_EQ(line.text.find(Field(f, "cuid")), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find(Field(f, "idfv")), std::string::npos) << line.text;
    }
}

TEST(AccessReport, OnePostPerUtcDayThenADailyAccess) {
    LocalServer server;
    ReportWorld w(server.port());
    w.Launch();
    ASSERT_EQ(server.RequestCount(), 1);
    const std::string cuid = w.prefs.GetString("PREF_IDCU");

    // Later the same UTC day (the local time zone does not matter): nothing.
    TimeZone zone("JST-9");
    // 10:00 plus 13:59 is 23:59 UTC, still the 24th, while the zone nine hours ahead already shows
    // 08:59 on the 25th. A report that went by local dates would post here.
    WallClock::Set(WallClock::Now() + std::chrono::hours(13) + std::chrono::minutes(59));
    w.Launch();
    EXPECT_EQ(server.RequestCount(), 1);
    // The second INIT line shows that the package did start again and chose not to post.
    EXPECT_EQ(w.CountLines("[SUNDIAL] INIT"), 2);

    // The next UTC day: a daily access with the same user id.
    WallClock::Set(WallClock::Now() + std::chrono::minutes(2));
    // Two minutes on it is 00:01 UTC on the 25th, so the stored "12/24/2026" no longer matches.
    w.Launch();
    auto seen = server.Requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(Field(seen[1].form, "access_type"), "access");
    EXPECT_EQ(Field(seen[1].form, "cuid"), cuid);
    EXPECT_EQ(w.prefs.GetString("PREF_LAST_ACCESS_DATE"), "12/25/2026");
}

TEST(AccessReport, OptionalFieldsFollowTrackingAndTheFacebookReferrer) {
    // An empty adId stands for a platform without an advertising identifier, an empty referrer for
    // a preference that is not set. The names in extra are expected after the base fields, in this
    // order.
    struct Case {
        const char* what;
        std::optional<engine::platform::AdvertisingId::Scripted> adId;
        std::optional<int> referrer;
        std::vector<std::string> extra;
    };
    const std::vector<Case> cases = {
        {"tracking allowed", engine::platform::AdvertisingId::Scripted{"AD-ID-1", true}, std::nullopt, {"idfa"}},
        {"tracking refused", engine::platform::AdvertisingId::Scripted{"AD-ID-1", false}, std::nullopt, {}},
        {"desktop, Facebook referrer", std::nullopt, 1, {"network", "deeplink_content"}},
        {"tracking and Facebook", engine::platform::AdvertisingId::Scripted{"AD-ID-2", true}, 1,
         {"idfa", "network", "deeplink_content"}},
        {"another network", engine::platform::AdvertisingId::Scripted{"AD-ID-3", true}, 2, {"idfa"}},
        {"Tapjoy", std::nullopt, 13, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LocalServer server;
        ReportWorld w(server.port());
        // Called with an empty value too, so that a case does not inherit the identifier scripted
        // by the one before it.
        engine::platform::AdvertisingId::Script(c.adId);
        if (c.referrer) w.prefs.SetInt("PREF_REFERRER", *c.referrer);
        w.Launch();
        auto seen = server.Requests();
        ASSERT_EQ(seen.size(), 1u);
        std::vector<std::string> expected = kBaseFields;
        // For "tracking and Facebook" this makes nine names: the six base fields, then idfa,
        // network and deeplink_content.
        expected.insert(expected.end(), c.extra.begin(), c.extra.end());
        EXPECT_EQ(Names(seen[0].form), expected);
        if (c.adId && c.adId->trackingEnabled) {
            EXPECT_EQ(Field(seen[0].form, "idfa"), c.adId->advertisingId);
        }
        // An empty optional does not equal 1, so cases without a referrer skip this block.
        if (c.referrer == 1) {
            EXPECT_EQ(Field(seen[0].form, "network"), "facebook");
            EXPECT_EQ(Field(seen[0].form, "deeplink_content"), "");
        }
        // The && binds tighter than the ?:, so 1 is expected just when an identifier exists and
        // tracking is allowed. A refusal and a missing identifier are both stored as 0.
        EXPECT_EQ(w.prefs.GetInt("PREF_TRACKING_ENABLED", -1), c.adId && c.adId->trackingEnabled ? 1 : 0);
    }
}

TEST(AccessReport, AFailedPostIsRetriedOnceAfterASecondThenTheChainEndsSilently) {
    struct Case {
        const char* what;
        int status;         // LocalServer answer; 0: another kind of server
        double delay;       // seconds before the answer
        const char* line;   // the one error line
    };
    // Redirects are reported with their own status, so they count as failures and are not
    // followed. Where no HTTP answer arrives at all (timeout, refused connection, garbage) the
    // line shows 0.
    for (Case c : {Case{"HTTP 500", 500, 0, "[SUNDIAL] ERROR: 500"}, Case{"HTTP 404", 404, 0, "[SUNDIAL] ERROR: 404"},
                   Case{"redirect", 302, 0, "[SUNDIAL] ERROR: 302"}, Case{"moved", 301, 0, "[SUNDIAL] ERROR: 301"},
                   Case{"slow server", 200, 30, "[SUNDIAL] ERROR: 0"}, Case{"refused", 0, 0, "[SUNDIAL] ERROR: 0"},
                   Case{"garbage answer", -1, 0, "[SUNDIAL] ERROR: 0"}}) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<LocalServer> server;
        std::unique_ptr<RawServer> raw;
        int port = 0;
        // The sign of the status picks the peer: positive for a real HTTP server, negative for one
        // that answers with something other than HTTP, zero for a port where nobody listens.
        if (c.status > 0) {
            server = std::make_unique<LocalServer>();
            server->SetStatus(c.status);
            server->SetDelaySeconds(c.delay);
            port = server->port();
        } else if (c.status < 0) {
            raw = std::make_unique<RawServer>("\x16\x03\x01 not http at all\r\n\r\n");
            port = raw->port();
        } else {
            port = ClosedPort();
        }
        ReportWorld w(port);
        // Has to follow the ReportWorld constructor, which sets two seconds. With 0.3 s the slow
        // server, which waits 30 s, runs into the timeout quickly.
        sdk::ServicesSettings::Current().Set("access_report.timeout_seconds", 0.3);

        // Not Launch(), which would run on past the retry; the checks below look at the time
        // between the two posts.
        Sundial::AfterSceneLoad();
        // Frames run while the first post is out.
        const std::uint64_t before = w.world.time.frameCount;
        ASSERT_TRUE(w.TickUntil([&] { return w.CountLines("[SUNDIAL] ERROR") > 0; }));
        // More than one frame has passed, so the post did not block the frame loop.
        EXPECT_GT(w.world.time.frameCount, before + 1);
        // The retry waits one second of real time: 60 frames of 1/60 s, give or take one.
        const std::uint64_t failedAt = w.world.time.frameCount;
        ASSERT_EQ(Sundial::accessor->posts(), 1);
        // 58 frames are about 0.97 s, just short of the wait, so the retry must not have gone out
        // yet.
        w.Tick(58);
        EXPECT_EQ(Sundial::accessor->posts(), 1);
        ASSERT_TRUE(w.TickUntil([&] { return Sundial::accessor->posts() == 2; }, 10));
        EXPECT_LE(w.world.time.frameCount - failedAt, 61u);
        w.Settle();

        EXPECT_EQ(Sundial::accessor->posts(), 2) << "one post and RETRY_THRESHOLD (1) re-post";
        EXPECT_EQ(Sundial::accessor->retryCount, 1);
        // Two posts failed but one line was written: the failure of the retry is not logged.
        EXPECT_EQ(w.CountLines("[SUNDIAL] ERROR"), 1);
        EXPECT_EQ(w.CountLines(c.line), 1);
        EXPECT_EQ(w.CountLines("[SUNDIAL] SUCCESSFUL"), 0);
        // The date is stored on success alone; a date left by a failed chain would keep the next
        // launch from reporting.
        EXPECT_FALSE(w.prefs.HasKey("PREF_LAST_ACCESS_DATE"));
        // Where a server exists, its own count confirms both posts. For the closed port nobody
        // counts, and posts() above is the sole evidence.
        if (server) {
            EXPECT_EQ(server->RequestCount(), 2);
            server->Release();
        }
        if (raw) {
            EXPECT_EQ(raw->Connections(), 2);
        }
    }
}

TEST(AccessReport, ASlowAnswerWithinTheTimeoutSucceedsWhileFramesRun) {
    LocalServer server;
    // Well inside the two-second timeout set by ReportWorld, so this delay must lead to neither an
    // error nor a retry.
    server.SetDelaySeconds(0.4);
    ReportWorld w(server.port());
    Sundial::AfterSceneLoad();
    const std::uint64_t before = w.world.time.frameCount;
    ASSERT_TRUE(w.TickUntil([&] { return w.CountLines("[SUNDIAL] SUCCESSFUL: 200") == 1; }));
    // 0.4 s of answer time at about 2 ms of work a frame.
    EXPECT_GT(w.world.time.frameCount - before, 20u);
    EXPECT_EQ(server.RequestCount(), 1);
    EXPECT_EQ(w.CountLines("[SUNDIAL] ERROR"), 0);
}

TEST(AccessReport, AfterADayOfFailedPostsTheNextLaunchReportsAgainAsAnInstall) {
    LocalServer server;
    server.SetStatus(503);
    ReportWorld w(server.port());
    w.Launch();
    // The first post and its one retry, both answered with 503.
    ASSERT_EQ(server.RequestCount(), 2);
    server.SetStatus(200);
    WallClock::Set(WallClock::Now() + std::chrono::hours(1));
    w.Launch();
    auto seen = server.Requests();
    ASSERT_EQ(seen.size(), 3u);
    // Index 2 is the first post of the second launch. The user id already exists by then, so
    // "install" depends on the missing access date and not on the id.
    EXPECT_EQ(Field(seen[2].form, "access_type"), "install");
    EXPECT_EQ(Field(seen[2].form, "cuid"), Field(seen[0].form, "cuid"));
    EXPECT_EQ(w.prefs.GetString("PREF_LAST_ACCESS_DATE"), "12/24/2026");
}

TEST(AccessReport, AChangedDateTextReportsOnceMore) {
    LocalServer server;
    ReportWorld w(server.port());
    // The stored date is compared as text, so the same day written differently counts as another
    // day. Since a date is present, the report goes out as "access" and not as "install".
    w.prefs.SetString("PREF_LAST_ACCESS_DATE", "2026-12-24");  // another short-date form, same day
    w.Launch();
    auto seen = server.Requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(Field(seen[0].form, "access_type"), "access");
}

TEST(AccessReport, ReadingTheUserIdFirstStartsThePackageTwiceButReportsTheDayOnce) {
    LocalServer server;
    ReportWorld w(server.port());
    // Reading the id starts the package by itself, which accounts for the first of the two INIT
    // lines counted below.
    const std::string id = Sundial::CustomUserID();
    EXPECT_EQ(id, w.prefs.GetString("PREF_IDCU"));
    EXPECT_EQ(Sundial::CustomUserID(), id) << "made once per installation";
    // The start-up hook starts it again while the first post is still out: one install record.
    Sundial::AfterSceneLoad();
    w.Settle();
    EXPECT_EQ(w.CountLines("[SUNDIAL] INIT"), 2);
    // The second start found a post already out and added none of its own.
    ASSERT_EQ(server.RequestCount(), 1);
    EXPECT_EQ(Field(server.Requests()[0].form, "access_type"), "install");
    EXPECT_EQ(w.CountLines("[SUNDIAL] SUCCESSFUL: 200"), 1);
    EXPECT_EQ(Sundial::CustomUserID(), id);
    // The next launch of the day posts nothing.
    w.Launch();
    EXPECT_EQ(server.RequestCount(), 1);
}

// With a server that answers 500, a chain makes two requests. A second start during the first
// chain adds none (2 in all), while one after its end runs a full chain of its own (4).
TEST(AccessReport, ASecondStartWaitsForTheFirstChainOnlyWhileItIsOut) {
    struct Case {
        const char* what;
        bool secondAfterChainEnded;  // the hook runs once the first chain has given up
        int requests;                // seen by a server that answers 500
    };
    for (Case c : {Case{"second start while the re-post is pending", false, 2},
                   Case{"second start after the first chain failed", true, 4}}) {
        SCOPED_TRACE(c.what);
        LocalServer server;
        server.SetStatus(500);
        ReportWorld w(server.port());
        // Called for its side effect of starting the first chain; the id itself is not needed.
        Sundial::CustomUserID();
        if (c.secondAfterChainEnded) w.Settle();
        else ASSERT_TRUE(w.TickUntil([&] { return w.CountLines("[SUNDIAL] ERROR") > 0; }));
        Sundial::AfterSceneLoad();
        w.Settle();
        EXPECT_EQ(server.RequestCount(), c.requests);
        // A failed day is not a reported day, and a later start reports it again.
        EXPECT_FALSE(w.prefs.HasKey("PREF_LAST_ACCESS_DATE"));
        server.SetStatus(200);
        w.Launch();
        // One request more, since the server now accepts the first post and no retry follows.
        EXPECT_EQ(server.RequestCount(), c.requests + 1);
        EXPECT_EQ(Field(server.Requests().back().form, "access_type"), "install");
    }
}

TEST(AccessReport, Md5IsLowerCaseHexOfTheUtf8BytesZeroPadded) {
    struct Case {
        const char* in;
        const char* md5;
    };
    // The digest of "168" begins with a zero byte, so it catches a conversion that drops leading
    // zeros. The two bytes C3 A9 are a single character in UTF-8 and check that bytes are hashed,
    // not characters.
    for (Case c : {Case{"", "d41d8cd98f00b204e9800998ecf8427e"}, Case{"abc", "900150983cd24fb0d6963f7d28e17f72"},
                   Case{"\xC3\xA9", "66ddcd97cfdeabb2f6fb8a999b4bc76f"}, Case{"168", "006f52e9102a8d3be2fe5614f42ba989"}}) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(Orvane::Identifier::HashMd5(c.in), c.md5);
    }
}

TEST(AccessReport, WithoutAnEndpointHostTheChainFailsLikeARefusedPostAndSaysWhyOnce) {
    // The plain ServicesWorld, because ReportWorld would fill in the host.
    ServicesWorld w;
    // No settings at all: no host, so nothing can be sent anywhere.
    Sundial::AfterSceneLoad();
    w.TickUntil([&] { return w.net().http().inFlight() == 0 && w.net().pendingCalls() == 0; });
    Sundial::AfterSceneLoad();
    w.TickUntil([&] { return w.net().http().inFlight() == 0 && w.net().pendingCalls() == 0; });
    // Counted over both starts and their retries: the missing setting is explained once, while the
    // error line comes once per start.
    EXPECT_EQ(w.CountLines("no \"access_report.development_host\" in the services settings"), 1);
    EXPECT_EQ(w.CountLines("[SUNDIAL] ERROR: 0"), 2) << "one per start, then the retry fails silently";
    EXPECT_FALSE(w.prefs.HasKey("PREF_LAST_ACCESS_DATE"));
}
