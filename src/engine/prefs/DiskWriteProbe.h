#pragma once
// Hooks for the kill test of the preference store, inert unless their environment variable is set:
//   STEPBACK_KILL_AT_DISK_WRITE=N  the process kills itself (SIGKILL) just before its Nth write
//                                  to a store file, as a crash in the middle of a commit would;
//   STEPBACK_PREFS_TRACE=1         each commit prints one line to stderr, after it is durable:
//                                  "prefs-trace: commit after disk write W: KEY=VALUE ..." (whole
//                                  numbers only), so a test knows what must survive a kill.
namespace engine::prefs_probe {

// Puts the counting file layer under SQLite when either variable is set; call before the first
// store opens (PrefsStore::Open does). Safe to call again.
void InstallFromEnvironment();
// Writes to store files so far (0 when the probe is not installed).
long long DiskWrites();
bool TraceCommits();

}  // namespace engine::prefs_probe
