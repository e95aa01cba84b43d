#pragma once
// The retention day: whole days since the local calendar day of the first launch. The first
// launch stamps that day (its midnight, with the launch's seconds kept) once, under
// "retentionStamp"; every launch then counts the days from it once, when created.
//
// The stamp is the decimal text of a signed 64-bit local date-time: bit 63 set (local), bit 62
// clear, bits 0-61 the instant in UTC as 100-ns ticks since 0001-01-01 00:00 (a negative count
// wraps by adding 2^62). It is read back with the time zone of the reading moment.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

class Retention : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<Retention>& t);
    using TimePoint = std::chrono::system_clock::time_point;

    // Cached retention day; -1 until computed.
    int day = -1;

    // The retention day, computed first while `day` is negative.
    int Day();
    // Today (local) at `a_hour` o'clock with the minutes set to 0; seconds and their fraction
    // are those of now.
    TimePoint GetToday(int a_hour) const;
    // Writes the stamp on the first launch only.
    void StampDayZero();
    // Reads the stamp and counts whole days (truncated toward zero) from it to now.
    void UpdateDay();

    void Awake() override;

    // The stored encoding of a moment, and back (nothing for a value without the local mark).
    static std::int64_t ToBinary(TimePoint a_instant);
    static std::optional<TimePoint> FromBinary(std::int64_t a_value);
    // The same on UTC tick counts since 0001-01-01, which may lie before that day.
    static std::int64_t EncodeUtcTicks(std::int64_t a_utcTicks);
    static std::optional<std::int64_t> DecodeUtcTicks(std::int64_t a_value);
    // A moment as 100-ns ticks since 0001-01-01 of the local wall clock at that moment.
    static std::int64_t LocalTicks(TimePoint a_instant);

private:
    bool m_warnedBadStamp = false;
};
