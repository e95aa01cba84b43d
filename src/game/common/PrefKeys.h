#pragma once
// Names of every key the game keeps in the preference store (all 32-bit integers unless noted).
namespace PrefKeys {

// Stage progress: the active slot and the number shown to the player.
inline constexpr const char* CurStage = "CurStage";
inline constexpr const char* RealCurStage = "RealCurStage";
// 1 once the very first stage entry has run.
inline constexpr const char* IsItFirstTime = "IsItFirstTime";
// Per-run flags, deleted when the application quits.
inline constexpr const char* IsFirstEnter = "IsFirstEnter";
inline constexpr const char* AdIS = "AdIS";
inline constexpr const char* AdRV = "AdRV";
inline constexpr const char* AdBN = "AdBN";
// Lifetime ad counters.
inline constexpr const char* Total_IS_Count = "Total_IS_Count";
inline constexpr const char* Total_RV_Count = "Total_RV_Count";
// Vibration switch as last pressed (written, never read back).
inline constexpr const char* SetVibrate = "SetVibrate";
// Retention day stamp.
inline constexpr const char* retentionStamp = "retentionStamp";
// Daily access report (texts).
inline constexpr const char* PREF_LAST_ACCESS_DATE = "PREF_LAST_ACCESS_DATE";
inline constexpr const char* PREF_IDCU = "PREF_IDCU";
inline constexpr const char* PREF_TRACKING_ENABLED = "PREF_TRACKING_ENABLED";
inline constexpr const char* PREF_REFERRER = "PREF_REFERRER";

}  // namespace PrefKeys
