// The retention day and its stamp, with the clock and the time zone set by each test.
#include <gtest/gtest.h>

#include <string>

#include "ServicesFixture.h"
#include "engine/core/GameObject.h"
#include "engine/platform/WallClock.h"
#include "services/Retention.h"

using engine::platform::WallClock;

namespace {

// POSIX rules: standard time is five hours behind UTC, with daylight saving from the second Sunday
// of March to the first Sunday of November.
constexpr const char* kNewYork = "EST5EDT,M3.2.0,M11.1.0";
// POSIX offsets count westward, so -9 means nine hours ahead of UTC.
constexpr const char* kTokyo = "JST-9";
// One tick is 100 ns.
constexpr std::int64_t kTicksPerSecond = 10'000'000;

// A launch: a fresh Retention component created at the clock's moment.
Retention& Launch(ServicesWorld& w) {
    // Each call adds another object to the same world. The preference store is shared, so a second
    // call sees the stamp of the first, as a later launch would.
    return *w.world.scene().CreateObject("Services").AddComponent<Retention>();
}

// The fallback text tells a key that was never written from one that holds an empty string.
std::string Stamp(ServicesWorld& w) { return w.prefs.GetString("retentionStamp", "<absent>"); }

}  // namespace

TEST(Retention, TheFirstLaunchIsDayZeroAndStampsThatMidnightWithTheSecondsKept) {
    for (const char* tz : {"UTC0", kNewYork, kTokyo}) {
        SCOPED_TRACE(tz);
        TimeZone zone(tz);
        ServicesWorld w;
        // LocalTime has whole seconds only; the extra 250 ms checks that the fraction survives in
        // the stamp too.
        const auto launch = LocalTime(2026, 7, 14, 15, 42, 37) + std::chrono::milliseconds(250);
        WallClock::Set(launch);
        Retention& r = Launch(w);
        EXPECT_EQ(r.day, 0);
        EXPECT_EQ(r.Day(), 0);

        const std::string text = Stamp(w);
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text[0], '-') << "bit 63 set: the text is negative";
        const std::int64_t value = std::stoll(text);
        // Shifting right by 62 leaves the top two bits, and binary 10 is 2. The cast to unsigned
        // keeps the shift from copying the sign bit.
        EXPECT_EQ(std::uint64_t(value) >> 62, 2u) << "bit 63 set, bit 62 clear";
        // The stored instant is that day's 00:00:37.250 local time, counted in UTC ticks.
        const auto expected = LocalTime(2026, 7, 14, 0, 0, 37) + std::chrono::milliseconds(250);
        // The large constant is the number of seconds from year 1 to 1970, which moves the Unix
        // time to the tick epoch. The fraction is added separately because to_time_t has whole
        // seconds: 250 ms is 250 * 10,000 = 2,500,000 ticks.
        const std::int64_t utcTicks = (std::chrono::system_clock::to_time_t(expected) + 62'135'596'800LL) * kTicksPerSecond +
                                      250 * 10'000;
        EXPECT_EQ(value, std::int64_t(std::uint64_t(utcTicks) | 0x8000'0000'0000'0000ull));
        auto back = Retention::FromBinary(value);
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, expected);

        // Written once: a later launch leaves it alone.
        WallClock::Set(launch + std::chrono::hours(24 * 3));
        Retention& later = Launch(w);
        EXPECT_EQ(Stamp(w), text);
        // Three days on at 15:42:37 is past the stamp's 00:00:37, so three full days count.
        EXPECT_EQ(later.Day(), 3);
    }
}

TEST(Retention, TheDayTurnsAtTheStampsSecondsPastMidnight) {
    TimeZone zone(kNewYork);
    struct Case {
        int day, hour, minute, second;
        int expected;
    };
    ServicesWorld w;
    // Launching just before midnight shows that the stamp goes back to the start of the same day
    // and keeps only the 10 seconds.
    WallClock::Set(LocalTime(2026, 3, 20, 23, 59, 10));
    ASSERT_EQ(Launch(w).Day(), 0);
    EXPECT_EQ(*Retention::FromBinary(std::stoll(Stamp(w))), LocalTime(2026, 3, 20, 0, 0, 10));
    // The turn is at 00:00:10, not at midnight: on the 21st, second 9 is still day 0 and second 10
    // is day 1. Day 20 + 30 is past the end of March; mktime inside LocalTime carries it into
    // April.
    for (Case c : {Case{21, 0, 0, 5, 0}, Case{21, 0, 0, 9, 0}, Case{21, 0, 0, 10, 1}, Case{21, 23, 59, 59, 1},
                   Case{22, 0, 0, 9, 1}, Case{22, 0, 0, 10, 2}, Case{20 + 30, 12, 0, 0, 30}}) {
        SCOPED_TRACE(std::to_string(c.day) + " " + std::to_string(c.hour) + ":" + std::to_string(c.minute) + ":" +
                     std::to_string(c.second));
        WallClock::Set(LocalTime(2026, 3, c.day, c.hour, c.minute, c.second));
        EXPECT_EQ(Launch(w).Day(), c.expected);
    }
}

TEST(Retention, DaysCountTheLocalCalendarAcrossADaylightSavingChange) {
    // New York springs forward on 2026-03-08: that day has 23 hours.
    TimeZone zone(kNewYork);
    // Dividing elapsed time by 24 hours would give 1 for the third case below, since 47 / 24
    // rounds down; the expected 2 holds only if local calendar times are subtracted.
    ServicesWorld w;
    WallClock::Set(LocalTime(2026, 3, 7, 9, 0, 10));  // stamp: Mar 7 00:00:10
    Launch(w);
    struct Case {
        int day, hour, minute, second;
        int expected;
    };
    // Mar 9 00:00:10 is two calendar days on, though only 47 hours have passed.
    for (Case c : {Case{8, 0, 0, 10, 1}, Case{9, 0, 0, 9, 1}, Case{9, 0, 0, 10, 2}, Case{9, 23, 0, 0, 2}}) {
        SCOPED_TRACE(std::to_string(c.day) + " " + std::to_string(c.hour) + ":" + std::to_string(c.second));
        WallClock::Set(LocalTime(2026, 3, c.day, c.hour, c.minute, c.second));
        EXPECT_EQ(Launch(w).Day(), c.expected);
    }
}

TEST(Retention, AClockSetBackGivesNegativeDaysThatAreRecomputedOnEveryRead) {
    TimeZone zone("UTC0");
    ServicesWorld w;
    WallClock::Set(LocalTime(2026, 5, 10, 8, 30, 10));  // stamp: May 10 00:00:10
    Launch(w);
    struct Case {
        int day, hour, minute, second;
        int expected;
    };
    // Whole days are cut toward zero, not rounded down. From the stamp on the 10th, the 9th at
    // 00:00:11 is 23:59:59 earlier and gives 0; one second less makes exactly -1. Noon on the 1st
    // is 8 days and about 12 hours earlier, so -8.
    for (Case c : {Case{10, 0, 0, 9, 0}, Case{9, 0, 0, 11, 0}, Case{9, 0, 0, 10, -1}, Case{9, 0, 0, 9, -1},
                   Case{1, 12, 0, 0, -8}}) {
        SCOPED_TRACE(c.day);
        WallClock::Set(LocalTime(2026, 5, c.day, c.hour, c.minute, c.second));
        EXPECT_EQ(Launch(w).Day(), c.expected);
    }
    // A negative day is computed again at each read; a positive one stays for the launch.
    WallClock::Set(LocalTime(2026, 5, 8, 12, 0, 0));
    Retention& r = Launch(w);
    ASSERT_EQ(r.Day(), -1);
    WallClock::Set(LocalTime(2026, 5, 12, 12, 0, 0));
    // The same component moves from -1 to 2 because the negative result was not kept; 2 is
    // positive, so it then stays even when the clock moves on eight days.
    EXPECT_EQ(r.Day(), 2);
    WallClock::Set(LocalTime(2026, 5, 20, 12, 0, 0));
    EXPECT_EQ(r.Day(), 2) << "not refreshed while the app stays open";
}

TEST(Retention, AStampReadInAnotherTimeZoneIsTheSameInstant) {
    ServicesWorld w;
    std::chrono::system_clock::time_point stamped;
    {
        TimeZone zone(kNewYork);
        WallClock::Set(LocalTime(2026, 1, 5, 18, 20, 45));
        Launch(w);
        // Computed inside this scope because LocalTime follows the TZ in force, which goes back to
        // its former value at the closing brace.
        stamped = LocalTime(2026, 1, 5, 0, 0, 45);  // 05:00:45 UTC
    }
    TimeZone zone(kTokyo);
    const std::int64_t value = std::stoll(Stamp(w));
    ASSERT_EQ(Retention::FromBinary(value), stamped);
    EXPECT_EQ(Retention::ToBinary(*Retention::FromBinary(value)), value);
    // In Tokyo the stamp reads as Jan 5 14:00:45: a day later is day 1 from that local time.
    struct Case {
        int day, hour, minute, second;
        int expected;
    };
    // The turn is now at 14:00:45 Tokyo time: on the 6th, second 44 is day 0 and second 45 is day
    // 1. The 9th at 15:00 is four days and 59 minutes on, so 4.
    for (Case c : {Case{6, 14, 0, 44, 0}, Case{6, 14, 0, 45, 1}, Case{5, 14, 0, 45, 0}, Case{9, 15, 0, 0, 4}}) {
        SCOPED_TRACE(c.day);
        WallClock::Set(LocalTime(2026, 1, c.day, c.hour, c.minute, c.second));
        EXPECT_EQ(Launch(w).Day(), c.expected);
    }
}

TEST(Retention, EncodingRoundTripsAndWrapsNegativeCounts) {
    // (UTC ticks since 0001-01-01, stored value)
    struct Case {
        std::int64_t ticks;
        std::int64_t stored;
    };
    // The ceiling is 2^62. A negative count is stored as ceiling + ticks, so -1 becomes 2^62 - 1,
    // and the mark in bit 63 is then set on top. The last case, -36,000,000,000 ticks, is one hour
    // before the epoch.
    const std::int64_t ceiling = 0x4000'0000'0000'0000LL;
    const std::int64_t localMark = std::int64_t(0x8000'0000'0000'0000ull);
    for (Case c : {Case{0, localMark}, Case{638'700'000'000'000'000LL, 638'700'000'000'000'000LL | localMark},
                   Case{-1, (ceiling - 1) | localMark}, Case{-36'000'000'000LL, (ceiling - 36'000'000'000LL) | localMark}}) {
        SCOPED_TRACE(c.ticks);
        EXPECT_EQ(Retention::EncodeUtcTicks(c.ticks), c.stored);
        EXPECT_LT(c.stored, 0);
        EXPECT_EQ(Retention::DecodeUtcTicks(c.stored), c.ticks);
    }
    EXPECT_FALSE(Retention::DecodeUtcTicks(638'700'000'000'000'000LL)) << "a value without the local mark";
}

TEST(Retention, ADamagedStampCountsAsTheFirstDayAndIsKept) {
    // The last text is a valid number and fails only because it lacks the local mark; "12345x"
    // fails on its trailing letter.
    for (const char* bad : {"", "yesterday", "12345x", "638700000000000000"}) {
        SCOPED_TRACE(bad);
        ServicesWorld w;
        w.prefs.SetString("retentionStamp", bad);
        Retention& r = Launch(w);
        EXPECT_EQ(r.Day(), 0);
        // The damaged text is not replaced by a new stamp, so later launches find it again.
        EXPECT_EQ(Stamp(w), bad);
        EXPECT_EQ(w.CountLines("\"retentionStamp\" does not hold a date"), 1);
    }
}
