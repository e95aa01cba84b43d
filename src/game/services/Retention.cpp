#include "services/Retention.h"

#include <charconv>
#include <ctime>

#include "common/GamePrefs.h"
#include "common/PrefKeys.h"
#include "engine/platform/Log.h"
#include "engine/platform/WallClock.h"

namespace {

using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;

constexpr std::int64_t kTicksPerSecond = 10'000'000;
constexpr std::int64_t kTicksPerDay = 86'400 * kTicksPerSecond;
// Seconds from 0001-01-01 to the Unix epoch.
constexpr std::int64_t kEpochSeconds = 62'135'596'800;
constexpr std::uint64_t kLocalFlag = 0x8000'0000'0000'0000ull;
constexpr std::int64_t kTicksMask = 0x3FFF'FFFF'FFFF'FFFFll;
constexpr std::int64_t kTicksCeiling = 0x4000'0000'0000'0000ll;

std::int64_t UtcTicks(Retention::TimePoint t) {
    return std::chrono::duration_cast<Ticks>(t.time_since_epoch()).count() + kEpochSeconds * kTicksPerSecond;
}

// Seconds east of UTC of the local time zone at the instant.
long OffsetAt(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm.tm_gmtoff;
}

std::time_t FloorSeconds(Retention::TimePoint t) {
    return std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(t));
}

}  // namespace

void Retention::Reflect(engine::TypeBuilder<Retention>& t) { t.Field("day", &Retention::day); }

void Retention::Awake() {
    StampDayZero();
    UpdateDay();
}

int Retention::Day() {
    if (day < 0) UpdateDay();
    return day;
}

Retention::TimePoint Retention::GetToday(int a_hour) const {
    const TimePoint now = engine::platform::WallClock::Now();
    const auto whole = std::chrono::floor<std::chrono::seconds>(now);
    const auto fraction = now - whole;
    std::time_t t = std::chrono::system_clock::to_time_t(whole);
    std::tm tm{};
    localtime_r(&t, &tm);
    // Wall-clock arithmetic: the hour becomes a_hour and the minutes 0; the time zone decides
    // which instant that local time is.
    tm.tm_hour = a_hour;
    tm.tm_min = 0;
    tm.tm_isdst = -1;
    std::time_t at = std::mktime(&tm);
    return std::chrono::system_clock::from_time_t(at) + fraction;
}

std::int64_t Retention::EncodeUtcTicks(std::int64_t a_utcTicks) {
    std::int64_t ticks = a_utcTicks;
    if (ticks < 0) ticks += kTicksCeiling;
    return std::int64_t(std::uint64_t(ticks) | kLocalFlag);
}

std::optional<std::int64_t> Retention::DecodeUtcTicks(std::int64_t a_value) {
    if ((std::uint64_t(a_value) & kLocalFlag) == 0) return std::nullopt;
    std::int64_t ticks = a_value & kTicksMask;
    // A count this close to the ceiling is a wrapped negative one.
    if (ticks > kTicksCeiling - kTicksPerDay) ticks -= kTicksCeiling;
    return ticks;
}

std::int64_t Retention::ToBinary(TimePoint a_instant) { return EncodeUtcTicks(UtcTicks(a_instant)); }

std::optional<Retention::TimePoint> Retention::FromBinary(std::int64_t a_value) {
    std::optional<std::int64_t> ticks = DecodeUtcTicks(a_value);
    if (!ticks) return std::nullopt;
    // Out of the clock's range (centuries away): not a stamp this game wrote.
    const std::int64_t unixTicks = *ticks - kEpochSeconds * kTicksPerSecond;
    constexpr std::int64_t kLimit = std::int64_t(250) * 365 * kTicksPerDay;
    if (unixTicks > kLimit || unixTicks < -kLimit) return std::nullopt;
    return TimePoint(std::chrono::duration_cast<TimePoint::duration>(Ticks(unixTicks)));
}

std::int64_t Retention::LocalTicks(TimePoint a_instant) {
    return UtcTicks(a_instant) + std::int64_t(OffsetAt(FloorSeconds(a_instant))) * kTicksPerSecond;
}

void Retention::StampDayZero() {
    if (GamePrefs::HasKey(PrefKeys::retentionStamp)) return;
    GamePrefs::SetString(PrefKeys::retentionStamp, std::to_string(ToBinary(GetToday(0))));
}

void Retention::UpdateDay() {
    const std::string text = GamePrefs::GetString(PrefKeys::retentionStamp);
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    std::optional<TimePoint> stamp;
    if (ec == std::errc() && end == text.data() + text.size()) stamp = FromBinary(value);
    if (!stamp) {
        // A damaged stamp is left as it is (it is never rewritten); the day counts as the first.
        if (!m_warnedBadStamp)
            engine::log::Warning(std::string("preference \"") + PrefKeys::retentionStamp +
                                 "\" does not hold a date; the retention day counts as 0");
        m_warnedBadStamp = true;
        day = 0;
        return;
    }
    const std::int64_t diff = LocalTicks(engine::platform::WallClock::Now()) - LocalTicks(*stamp);
    day = int(diff / kTicksPerDay);  // truncated toward zero, negative when the clock went back
}
