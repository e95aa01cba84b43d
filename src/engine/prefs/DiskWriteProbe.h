#pragma once
// Hooks for the kill test of the preference store, inert unless their environment variable is set:
//   STEPBACK_KILL_AT_DISK_WRITE=N  the process kills itself (SIGKILL) just before its Nth write
//                                  to a store file, as a crash in the middle of a commit would;
//   STEPBACK_PREFS_TRACE=1         each commit prints one line to stderr, after it is durable:
//                                  "prefs-trace: commit after disk write W: KEY=VALUE ..." (whole
//                                  numbers only), so a test knows what must survive a kill;
//   STEPBACK_STORE_FREE_BYTES=N    store files may grow by N bytes in all, as on a disk with N
//                                  bytes free: a write past that fails as a full disk fails it
//                                  (the shared-memory index counts too).
namespace engine::prefs_probe {

// Puts the file layer under SQLite when any of the variables is set; call before the first
// store opens (PrefsStore::Open does). Safe to call again.
void InstallFromEnvironment();
// The same free space for tests, from now on (negative: no limit); a limit installs the layer.
// Stores opened before the layer was installed stay without it.
void SetFreeSpace(long long bytes);
// Writes to store files so far (0 when the probe is not installed).
long long DiskWrites();
bool TraceCommits();

}  // namespace engine::prefs_probe
