/*
 * Wraps SQLite's default VFS in a layer that counts writes, can kill the process at a chosen write
 * and can imitate a full disk. Install copies the real VFS, replaces its open function and
 * registers the copy as the default. Each file opened after that carries a ProbeFile, whose
 * methods do the accounting and forward to the real file. The counters and limits are globals
 * shared by all these files. A connection opened before installation bypasses the layer, so
 * installing must come first.
 */
#include "engine/prefs/DiskWriteProbe.h"

#include <sqlite3.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace engine::prefs_probe {
namespace {

sqlite3_vfs* g_real = nullptr;
sqlite3_vfs g_probe{};
// Counts write calls over all files, including those then refused for lack of space.
long long g_writes = 0;
long long g_killAt = 0;
long long g_free = -1;  // bytes the store files may still grow by; negative: no limit
bool g_trace = false;
bool g_installed = false;

// Our file object: the probe's header, then the real VFS's file object.
struct ProbeFile {
    // Must stay the first member: SQLite passes a pointer to it, which the methods cast back to
    // ProbeFile.
    sqlite3_file base;
    sqlite3_file* real;
    long long shmBytes;  // of the shared-memory index this connection has asked for
};

// Takes `bytes` of the free space; false (and nothing taken) when there is not that much.
bool Take(long long bytes) {
    // Overwriting bytes inside a file needs no growth, so it succeeds even with no space left.
    if (g_free < 0 || bytes <= 0) return true;
    if (bytes > g_free) return false;
    g_free -= bytes;
    return true;
}

sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<ProbeFile*>(f)->real; }

int Close(sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); }
int Read(sqlite3_file* f, void* buf, int n, sqlite3_int64 at) { return Real(f)->pMethods->xRead(Real(f), buf, n, at); }
sqlite3_int64 SizeOf(sqlite3_file* f) {
    sqlite3_int64 size = 0;
    // An unknown size counts as 0, so a write is then charged up to its end offset.
    return Real(f)->pMethods->xFileSize(Real(f), &size) == SQLITE_OK ? size : 0;
}
int Write(sqlite3_file* f, const void* buf, int n, sqlite3_int64 at) {
    ++g_writes;
    // Killed before forwarding, so this write never reaches the file: with g_killAt at 3, the
    // third call is the one lost. SIGKILL cannot be caught, so no cleanup runs.
    if (g_killAt > 0 && g_writes >= g_killAt) ::kill(::getpid(), SIGKILL);
    // Only growth past the current end is charged: 4096 bytes at offset 8192 in a 10240-byte file
    // take 2048.
    if (g_free >= 0 && !Take(at + n - SizeOf(f))) return SQLITE_FULL;
    return Real(f)->pMethods->xWrite(Real(f), buf, n, at);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
    // The old size must be read before the truncation, so that the bytes cut off can be given back
    // to the allowance.
    const sqlite3_int64 before = g_free >= 0 ? SizeOf(f) : 0;
    const int rc = Real(f)->pMethods->xTruncate(Real(f), size);
    if (rc == SQLITE_OK && g_free >= 0 && size < before) g_free += before - size;
    return rc;
}
int Sync(sqlite3_file* f, int flags) { return Real(f)->pMethods->xSync(Real(f), flags); }
int FileSize(sqlite3_file* f, sqlite3_int64* size) { return Real(f)->pMethods->xFileSize(Real(f), size); }
int Lock(sqlite3_file* f, int level) { return Real(f)->pMethods->xLock(Real(f), level); }
int Unlock(sqlite3_file* f, int level) { return Real(f)->pMethods->xUnlock(Real(f), level); }
int CheckReservedLock(sqlite3_file* f, int* out) { return Real(f)->pMethods->xCheckReservedLock(Real(f), out); }
int FileControl(sqlite3_file* f, int op, void* arg) { return Real(f)->pMethods->xFileControl(Real(f), op, arg); }
int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int DeviceCharacteristics(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }
int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
    auto* probe = reinterpret_cast<ProbeFile*>(f);
    // Regions count from 0, so region 1 at 32768 bytes needs 65536 in total. Only the part above
    // what this connection has already asked for is charged, so mapping a region again is free.
    const long long need = (long long)(region + 1) * size;
    if (extend && need > probe->shmBytes) {
        if (!Take(need - probe->shmBytes)) {
            *out = nullptr;
            return SQLITE_IOERR_SHMSIZE;  // what the unix layer answers when it cannot grow the index
        }
        probe->shmBytes = need;
    }
    return Real(f)->pMethods->xShmMap(Real(f), region, size, extend, out);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) { return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags); }
void ShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
int ShmUnmap(sqlite3_file* f, int deleteFlag) { return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag); }
int Fetch(sqlite3_file* f, sqlite3_int64 at, int n, void** out) { return Real(f)->pMethods->xFetch(Real(f), at, n, out); }
int Unfetch(sqlite3_file* f, sqlite3_int64 at, void* p) { return Real(f)->pMethods->xUnfetch(Real(f), at, p); }

// The leading 3 is the interface version, which tells SQLite that the shared-memory and fetch
// entries are present. The entries must keep the order of sqlite3_io_methods.
const sqlite3_io_methods kMethods = {3,        Close,   Read,        Write,        Truncate,
                                     Sync,     FileSize, Lock,       Unlock,       CheckReservedLock,
                                     FileControl, SectorSize, DeviceCharacteristics, ShmMap, ShmLock,
                                     ShmBarrier, ShmUnmap, Fetch,    Unfetch};

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    auto* probe = reinterpret_cast<ProbeFile*>(file);
    // SQLite allocates szOsFile bytes for each file, which covers both objects, so the real one
    // starts right behind the header.
    probe->real = reinterpret_cast<sqlite3_file*>(probe + 1);
    probe->shmBytes = 0;
    const int rc = g_real->xOpen(g_real, name, probe->real, flags, outFlags);
    // SQLite calls xClose only on a file whose methods are set.
    probe->base.pMethods = rc == SQLITE_OK && probe->real->pMethods ? &kMethods : nullptr;
    return rc;
}

void Install() {
    if (g_installed) return;
    g_real = sqlite3_vfs_find(nullptr);
    if (!g_real || g_real->iVersion < 1) return;
    // The copy keeps the real functions for everything but opening, such as deleting files or
    // reading the clock.
    g_probe = *g_real;
    g_probe.zName = "stepback-probe";
    g_probe.szOsFile = int(sizeof(ProbeFile)) + g_real->szOsFile;
    g_probe.xOpen = Open;
    g_probe.pNext = nullptr;
    // Set only on success, so a failed registration can be tried again.
    if (sqlite3_vfs_register(&g_probe, /*makeDflt=*/1) == SQLITE_OK) g_installed = true;
}

// The fault and trace settings of scripts/kill-test.sh and the store tests.
void InstallFromEnvironmentNow() {
    const char* kill = std::getenv("STEPBACK_KILL_AT_DISK_WRITE");
    const char* trace = std::getenv("STEPBACK_PREFS_TRACE");
    const char* space = std::getenv("STEPBACK_STORE_FREE_BYTES");
    g_killAt = kill ? std::atoll(kill) : 0;
    g_trace = trace && std::strcmp(trace, "0") != 0 && *trace;
    // Unset or empty means no limit, while "0", a negative number or text that is not a number
    // means no space at all.
    g_free = space && *space ? std::max(0LL, std::atoll(space)) : -1;
    // With no setting active, SQLite keeps its own VFS and writes are not counted.
    if (g_killAt <= 0 && !g_trace && g_free < 0) return;
    Install();
}

}  // namespace

void InstallFromEnvironment() {
    // Once a process: every store opens through here, on whichever thread runs its world.
    static std::once_flag once;
    std::call_once(once, [] {
        // If SetFreeSpace has already installed the layer, the environment is not read, so it
        // cannot replace the limit set there.
        if (!g_installed) InstallFromEnvironmentNow();
    });
}

void SetFreeSpace(long long bytes) {
    if (bytes < 0 && !g_installed) return;  // no limit is what stores have without the layer
    Install();
    // Replaces the remaining allowance, also for files already open through the layer.
    g_free = bytes < 0 ? -1 : bytes;
}

long long DiskWrites() { return g_writes; }
bool TraceCommits() { return g_trace; }

}  // namespace engine::prefs_probe
