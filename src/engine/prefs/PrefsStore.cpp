#include "engine/prefs/PrefsStore.h"

#include "engine/platform/Log.h"
#include "engine/prefs/DiskWriteProbe.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <map>
#include <system_error>
#include <unistd.h>

namespace engine {
namespace {

// Marks the file as ours, so a foreign SQLite file in our place is told apart from an old store.
constexpr int kApplicationId = 0x53544250;  // "STBP"
constexpr int kSchemaVersion = 1;

enum Kind { kInt = 0, kFloat = 1, kString = 2 };

// Resets a cached statement however the caller leaves, so no read transaction stays open
// (an open one would stop checkpoints and hold the WAL growing).
struct StatementReset {
    sqlite3_stmt* stmt;
    ~StatementReset() {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
};

// What a full or failing disk answers: the file may still be readable.
bool DiskFault(int rc) {
    rc &= 0xff;
    return rc == SQLITE_FULL || rc == SQLITE_IOERR || rc == SQLITE_CANTOPEN;
}

bool IsCorruption(int rc) {
    rc &= 0xff;
    return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT;
}

std::string Quote(std::string_view text) {
    std::string out = "\"";
    out.append(text);
    out += '"';
    return out;
}

// Waits for another process's lock: bounded at open and at the last try on quit, never in a frame.
constexpr int kOpenBusyMs = 1000;
constexpr auto kRetryEvery = std::chrono::milliseconds(100);

// quick_check lines that only say some rows break the table's rules: those rows are dropped,
// the rest of the store is fine.
bool OnlyRowProblems(const std::string& lines) {
    size_t at = 0;
    while (at < lines.size()) {
        size_t end = lines.find('\n', at);
        if (end == std::string::npos) end = lines.size();
        const std::string_view line(lines.data() + at, end - at);
        if (!line.starts_with("CHECK constraint failed in prefs") && !line.starts_with("NULL value in prefs."))
            return false;
        at = end + 1;
    }
    return !lines.empty();
}

// Runs a fixed, parameterless statement and hands back its first column of the first row.
int QueryOne(sqlite3* db, const char* sql, std::string* text, long long* number) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        if (text) {
            text->clear();
            const auto* p = sqlite3_column_text(stmt, 0);
            text->assign(p ? reinterpret_cast<const char*>(p) : "", size_t(sqlite3_column_bytes(stmt, 0)));
        }
        if (number) *number = sqlite3_column_int64(stmt, 0);
        rc = SQLITE_OK;
    } else if (rc == SQLITE_DONE) {
        rc = SQLITE_OK;
    }
    sqlite3_finalize(stmt);
    return rc;
}

// Every row's first column, one line each.
int QueryLines(sqlite3* db, const char* sql, std::string& lines) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    lines.clear();
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const auto* p = sqlite3_column_text(stmt, 0);
        if (!lines.empty()) lines += '\n';
        lines.append(p ? reinterpret_cast<const char*>(p) : "", size_t(sqlite3_column_bytes(stmt, 0)));
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// SQLite takes a file of a few bytes for an empty database and would write over it, so
// anything non-empty without the SQLite header is judged here, before SQLite touches it.
bool LacksSqliteHeader(const std::string& path) {
    static constexpr char kMagic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec) || std::filesystem::file_size(path, ec) == 0) return false;
    char head[sizeof kMagic] = {};
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;  // unreadable: let SQLite report why
    const size_t got = std::fread(head, 1, sizeof head, file);
    std::fclose(file);
    return got < sizeof head || std::memcmp(head, kMagic, sizeof kMagic) != 0;
}

bool Exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

// Renames the broken file (with its WAL and rollback journal, which belong to it) to a
// free "<path>.broken-<stamp>[-n]" name. Returns the new name, or empty if it could not move.
std::string MoveAside(const std::string& path) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);

    const std::string base = path + ".broken-" + stamp;
    std::string aside = base;
    for (int n = 1; Exists(aside) || Exists(aside + "-wal") || Exists(aside + "-journal"); ++n)
        aside = base + "-" + std::to_string(n);

    if (std::rename(path.c_str(), aside.c_str()) != 0) return {};
    for (const char* suffix : {"-wal", "-journal", "-shm"}) {
        const std::string from = path + suffix;
        if (Exists(from) && std::rename(from.c_str(), (aside + suffix).c_str()) != 0)
            log::Warning("prefs: could not move " + from + " aside");
    }
    return aside;
}

}  // namespace

PrefsStore::PrefsStore() = default;
PrefsStore::~PrefsStore() { Close(); }

bool PrefsStore::IsOpen() const { return db_ != nullptr; }
bool PrefsStore::CanSave() const { return db_ != nullptr && !readOnly_; }

bool PrefsStore::Open(const std::string& path, Access access) {
    Close();
    warnedClosed_ = false;
    warnedUnsaved_ = false;
    pending_.clear();
    pendingReason_.clear();
    batchDepth_ = 0;
    if (path.empty()) {
        // SQLite would quietly make a temporary file that is gone on close.
        log::Error("prefs: no store path given");
        return false;
    }

    bool readOnly = access == Access::ReadOnly;
    if (!readOnly && path != ":memory:" && Exists(path) && ::access(path.c_str(), W_OK) != 0 &&
        ::access(path.c_str(), R_OK) == 0)
        readOnly = true;

    prefs_probe::InstallFromEnvironment();
    std::string reason;
    OpenResult result = TryOpen(path, readOnly, false, reason);
    if (result == OpenResult::Failed && !readOnly && reason == "the file is read-only") {
        readOnly = true;
        result = TryOpen(path, readOnly, false, reason);
    }
    if (result == OpenResult::Failed && !readOnly && path != ":memory:" && DiskFault(openError_) &&
        !LacksSqliteHeader(path) && Exists(path)) {
        // A full disk fails the shared-memory index before a single row is read. On its own
        // the connection keeps that index in memory, so the progress on disk is still read;
        // writes then stay pending until the disk takes them.
        std::string why;
        const OpenResult alone = TryOpen(path, false, true, why);
        if (alone == OpenResult::Ok)
            log::Warning("prefs: " + path + " cannot be opened for writing (" + reason +
                         "); playing from the progress it holds, changes are kept in memory and retried");
        if (alone != OpenResult::Failed) {
            result = alone;
            reason = why;
        }
    }
    if (result == OpenResult::Broken && !readOnly) {
        const std::string aside = MoveAside(path);
        if (aside.empty()) {
            log::Error("prefs: " + path + " is unreadable (" + reason + ") and could not be moved aside");
            return false;
        }
        log::Warning("prefs: " + path + " is not a readable preference store (" + reason + "); moved it to " +
                     aside + " and started a fresh store");
        result = TryOpen(path, readOnly, false, reason);
    }
    if (result == OpenResult::Newer) {
        log::Error("prefs: " + path + " was written by a newer version of the game (" + reason +
                   "); it is left untouched and progress of this run will not be kept");
        return false;
    }
    if (result != OpenResult::Ok) {
        log::Error("prefs: cannot open " + path + ": " + reason);
        return false;
    }
    path_ = path;
    readOnly_ = readOnly;
    if (readOnly_)
        log::Warning("prefs: " + path + " is read-only; playing from the progress it holds, saving is unavailable");
    return true;
}

PrefsStore::OpenResult PrefsStore::TryOpen(const std::string& path, bool readOnly, bool unshared, std::string& reason) {
    openError_ = 0;
    if (path != ":memory:" && LacksSqliteHeader(path)) {
        reason = "not an SQLite file";
        return OpenResult::Broken;
    }
    path_ = path;
    const int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
    // Set before the first read: the WAL index then lives in this process's memory instead of
    // the "-shm" file (and the file stays locked to this connection until it closes).
    if (rc == SQLITE_OK && unshared) rc = sqlite3_exec(db_, "PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK && !readOnly && sqlite3_db_readonly(db_, "main") == 1) {
        // SQLite falls back to read-only silently; the caller reopens it for reading on purpose.
        reason = "the file is read-only";
        rc = SQLITE_READONLY;
    } else if (rc != SQLITE_OK) {
        reason = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    }
    if (rc != SQLITE_OK) {
        openError_ = rc;
        sqlite3_close(db_);
        db_ = nullptr;
        return OpenResult::Failed;
    }
    // Until the file is known to be ours, closing must not checkpoint a WAL into it:
    // a broken file goes aside with its bytes as they were.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_busy_timeout(db_, kOpenBusyMs);  // start-up may wait briefly for another process of ours
    readOnly_ = readOnly;

    const OpenResult result = CreateOrCheckSchema(reason);
    if (result != OpenResult::Ok) {
        FinalizeStatements();
        sqlite3_close(db_);
        db_ = nullptr;
        return result;
    }
    if (!readOnly) DropBadRows();
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    sqlite3_busy_timeout(db_, 0);  // from here on a locked file never holds up a frame
    return OpenResult::Ok;
}

PrefsStore::OpenResult PrefsStore::CreateOrCheckSchema(std::string& reason) {
    auto fail = [&](int rc) {
        reason = sqlite3_errmsg(db_);
        openError_ = rc;
        return IsCorruption(rc) ? OpenResult::Broken : OpenResult::Failed;
    };

    // Read-only checks first: nothing may be written to a file that turns out not to be ours.
    // quick_check reads every page, which is what finds a truncated file; the store is small.
    // Rows that only break the table's rules are dropped later, one by one.
    std::string check;
    int rc = QueryLines(db_, "PRAGMA quick_check(100)", check);
    if (rc != SQLITE_OK) return fail(rc);
    if (check != "ok" && !OnlyRowProblems(check)) {
        for (char& c : check) if (c == '\n') c = ' ';
        reason = "integrity check: " + check;
        return OpenResult::Broken;
    }
    long long appId = 0, version = 0, objects = 0;
    if ((rc = QueryOne(db_, "PRAGMA application_id", nullptr, &appId)) != SQLITE_OK) return fail(rc);
    if ((rc = QueryOne(db_, "PRAGMA user_version", nullptr, &version)) != SQLITE_OK) return fail(rc);
    if ((rc = QueryOne(db_, "SELECT count(*) FROM sqlite_schema", nullptr, &objects)) != SQLITE_OK) return fail(rc);
    const bool empty = objects == 0 && appId == 0 && version == 0;
    if (!empty && appId != kApplicationId) {
        reason = "a database of another program";
        return OpenResult::Broken;
    }
    if (!empty && version > kSchemaVersion) {
        // A later release may have reshaped the file; moving it aside would lose the player's
        // progress once they update again.
        reason = "store version " + std::to_string(version) + ", this build reads version " +
                 std::to_string(kSchemaVersion);
        return OpenResult::Newer;
    }
    if (!empty && version != kSchemaVersion) {
        reason = "unknown store version " + std::to_string(version);
        return OpenResult::Broken;
    }
    if (empty && readOnly_) {
        reason = "the file is read-only and holds no store";
        return OpenResult::Failed;
    }
    // Tagged as ours, but the table must also be the one our statements expect.
    if (!empty && !PrepareStatements(reason)) return OpenResult::Broken;
    if (readOnly_) return OpenResult::Ok;

    // WAL: a commit is one append to the log instead of a journal plus an in-place rewrite.
    // synchronous=NORMAL: the append reaches the OS before the commit returns, so a killed or
    // crashed process loses nothing; only a power loss can drop the last commits (the file
    // stays consistent), and Save() checkpoints with a sync for that. FULL adds an fsync to
    // every commit: one SetInt measured ~140 us against ~24 us with NORMAL on desktop ext4,
    // and phone flash syncs are far slower; that would land mid-frame for a gain only at power loss.
    std::string mode;
    if ((rc = QueryOne(db_, "PRAGMA journal_mode=WAL", &mode, nullptr)) != SQLITE_OK) return fail(rc);
    if (mode != "wal" && mode != "memory")
        log::Warning("prefs: WAL not available, journal mode is " + mode);
    if ((rc = sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr)) != SQLITE_OK)
        return fail(rc);

    if (empty) {
        static const char* const kCreate =
            "BEGIN;"
            "CREATE TABLE prefs(name TEXT PRIMARY KEY NOT NULL,"
            " kind INTEGER NOT NULL CHECK(kind BETWEEN 0 AND 2),"
            " value) WITHOUT ROWID;"
            "PRAGMA application_id=1398030928;"  // kApplicationId
            "PRAGMA user_version=1;"             // kSchemaVersion
            "COMMIT;";
        static_assert(kApplicationId == 1398030928 && kSchemaVersion == 1);
        if ((rc = sqlite3_exec(db_, kCreate, nullptr, nullptr, nullptr)) != SQLITE_OK) {
            reason = sqlite3_errmsg(db_);
            openError_ = rc;
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            return IsCorruption(rc) ? OpenResult::Broken : OpenResult::Failed;
        }
    }
    if (empty && !PrepareStatements(reason)) return OpenResult::Failed;
    return OpenResult::Ok;
}

// A row is good when its value has the type its kind says (and an int fits 32 bits).
#define STEPBACK_PREFS_GOOD_ROW                                                                          \
    "typeof(name) = 'text' AND ((kind = 0 AND typeof(value) = 'integer' AND value BETWEEN -2147483648 AND " \
    "2147483647) OR (kind = 1 AND typeof(value) IN ('real', 'integer', 'null')) OR (kind = 2 AND "         \
    "typeof(value) IN ('text', 'blob')))"

void PrefsStore::DropBadRows() {
    static const char* const kFind =
        "SELECT name, kind, quote(value) FROM prefs WHERE NOT coalesce(" STEPBACK_PREFS_GOOD_ROW ", 0)";
    sqlite3_stmt* find = nullptr;
    sqlite3_stmt* drop = nullptr;
    if (sqlite3_prepare_v2(db_, kFind, -1, &find, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db_, "DELETE FROM prefs WHERE name IS ?1", -1, &drop, nullptr) != SQLITE_OK) {
        sqlite3_finalize(find);
        return;
    }
    while (sqlite3_step(find) == SQLITE_ROW) {
        const auto* name = static_cast<const char*>(sqlite3_column_blob(find, 0));
        const std::string key(name ? name : "", size_t(sqlite3_column_bytes(find, 0)));
        const auto* value = sqlite3_column_text(find, 2);
        const std::string shown = value ? std::string(reinterpret_cast<const char*>(value)).substr(0, 80) : "NULL";
        sqlite3_bind_value(drop, 1, sqlite3_column_value(find, 0));
        const int rc = sqlite3_step(drop);
        sqlite3_reset(drop);
        log::Warning("prefs: " + path_ + ": " + (rc == SQLITE_DONE ? "dropped" : "ignoring") +
                     " a bad row " + Quote(key) + " (kind " +
                     (sqlite3_column_type(find, 1) == SQLITE_NULL ? std::string("NULL")
                                                                  : std::to_string(sqlite3_column_int64(find, 1))) +
                     ", value " + shown + "); the rest of the store is kept");
    }
    sqlite3_finalize(find);
    sqlite3_finalize(drop);
}

bool PrefsStore::PrepareStatements(std::string& reason) {
    struct { sqlite3_stmt** stmt; const char* sql; } const statements[] = {
        {&get_, "SELECT kind, value FROM prefs WHERE name = ?1 AND " STEPBACK_PREFS_GOOD_ROW},
        {&put_, "INSERT OR REPLACE INTO prefs(name, kind, value) VALUES(?1, ?2, ?3)"},
        {&delete_, "DELETE FROM prefs WHERE name = ?1"},
        {&deleteAll_, "DELETE FROM prefs"},
        {&all_, "SELECT name, kind, value FROM prefs WHERE " STEPBACK_PREFS_GOOD_ROW " ORDER BY name"},
    };
    for (const auto& s : statements) {
        if (sqlite3_prepare_v3(db_, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.stmt, nullptr) != SQLITE_OK) {
            reason = std::string("unexpected layout: ") + sqlite3_errmsg(db_);
            return false;
        }
    }
    return true;
}

void PrefsStore::FinalizeStatements() {
    for (sqlite3_stmt** stmt : {&get_, &put_, &delete_, &deleteAll_, &all_}) {
        sqlite3_finalize(*stmt);
        *stmt = nullptr;
    }
}

void PrefsStore::Close() {
    if (!db_) return;
    const bool readOnly = readOnly_;
    std::string reason;
    if (const std::size_t unsaved = Finish(std::chrono::milliseconds(200), reason); unsaved > 0 && !readOnly)
        log::Error("prefs: " + std::to_string(unsaved) + " change(s) could not be saved to " + path_ + ": " + reason);
}

std::size_t PrefsStore::Finish(std::chrono::milliseconds budget, std::string& reason) {
    reason.clear();
    if (!db_) return 0;
    batchDepth_ = 0;
    if (!readOnly_) {
        // A try after the checkpoint may fit where the first did not (see TryCommit).
        if (!Flush(budget)) {
            Save();
            Flush(std::chrono::milliseconds(0));
        }
        Save();
    }
    const std::size_t unsaved = pending_.size();
    reason = readOnly_ && unsaved > 0 ? "the store file is read-only" : pendingReason_;
    pending_.clear();
    pendingReason_.clear();
    FinalizeStatements();
    sqlite3_close(db_);  // the last connection checkpoints and removes the WAL
    db_ = nullptr;
    readOnly_ = false;
    return unsaved;
}

bool PrefsStore::BindKey(sqlite3_stmt* stmt, std::string_view key) const {
    // Bound with its length: keys may hold NULs and need no terminator.
    return sqlite3_bind_text64(stmt, 1, key.data(), key.size(), SQLITE_TRANSIENT, SQLITE_UTF8) == SQLITE_OK;
}

const PrefsStore::Op* PrefsStore::PendingFor(std::string_view key) const {
    for (auto it = pending_.rbegin(); it != pending_.rend(); ++it)
        if (it->kind == Op::Kind::DeleteAll || it->entry.key == key) return &*it;
    return nullptr;
}

int PrefsStore::GetInt(std::string_view key, int defaultValue) const {
    if (const Op* op = PendingFor(key))
        return op->kind == Op::Kind::Put && op->entry.type == Entry::Type::Int ? op->entry.i : defaultValue;
    if (!db_ || !BindKey(get_, key)) return defaultValue;
    StatementReset reset{get_};
    if (sqlite3_step(get_) != SQLITE_ROW || sqlite3_column_int(get_, 0) != kInt) return defaultValue;
    return int(sqlite3_column_int64(get_, 1));  // the row check keeps it within 32 bits
}

float PrefsStore::GetFloat(std::string_view key, float defaultValue) const {
    if (const Op* op = PendingFor(key))
        return op->kind == Op::Kind::Put && op->entry.type == Entry::Type::Float ? op->entry.f : defaultValue;
    if (!db_ || !BindKey(get_, key)) return defaultValue;
    StatementReset reset{get_};
    if (sqlite3_step(get_) != SQLITE_ROW || sqlite3_column_int(get_, 0) != kFloat) return defaultValue;
    // SQLite has no NaN: it is stored as NULL.
    if (sqlite3_column_type(get_, 1) == SQLITE_NULL) return std::numeric_limits<float>::quiet_NaN();
    return float(sqlite3_column_double(get_, 1));
}

std::string PrefsStore::GetString(std::string_view key, std::string_view defaultValue) const {
    if (const Op* op = PendingFor(key))
        return op->kind == Op::Kind::Put && op->entry.type == Entry::Type::String ? op->entry.s
                                                                                   : std::string(defaultValue);
    if (!db_ || !BindKey(get_, key)) return std::string(defaultValue);
    StatementReset reset{get_};
    if (sqlite3_step(get_) != SQLITE_ROW || sqlite3_column_int(get_, 0) != kString) return std::string(defaultValue);
    const auto* p = static_cast<const char*>(sqlite3_column_blob(get_, 1));  // blob: keeps embedded NULs
    return std::string(p ? p : "", size_t(sqlite3_column_bytes(get_, 1)));
}

bool PrefsStore::HasKey(std::string_view key) const {
    if (const Op* op = PendingFor(key)) return op->kind == Op::Kind::Put;
    if (!db_ || !BindKey(get_, key)) return false;
    StatementReset reset{get_};
    return sqlite3_step(get_) == SQLITE_ROW;
}

bool PrefsStore::CanWrite(std::string_view key) const {
    if (db_) return true;
    if (!warnedClosed_) {
        log::Error("prefs: store is not open, dropping writes (first: " + Quote(key) + ")");
        warnedClosed_ = true;
    }
    return false;
}

void PrefsStore::Queue(Op op) {
    if (op.kind == Op::Kind::DeleteAll) {
        pending_.clear();
    } else {
        // A later write of a key replaces the earlier one; all pending writes commit together,
        // so no batch is ever split by this.
        for (auto it = pending_.begin(); it != pending_.end();)
            it = it->kind != Op::Kind::DeleteAll && it->entry.key == op.entry.key ? pending_.erase(it) : it + 1;
    }
    pending_.push_back(std::move(op));
    if (batchDepth_ == 0) TryCommit();
}

void PrefsStore::SetInt(std::string_view key, int value) {
    if (!CanWrite(key)) return;
    Op op{Op::Kind::Put, {std::string(key), Entry::Type::Int, value, 0.f, {}}};
    Queue(std::move(op));
}

void PrefsStore::SetFloat(std::string_view key, float value) {
    if (!CanWrite(key)) return;
    Op op{Op::Kind::Put, {std::string(key), Entry::Type::Float, 0, value, {}}};
    Queue(std::move(op));
}

void PrefsStore::SetString(std::string_view key, std::string_view value) {
    if (!CanWrite(key)) return;
    Op op{Op::Kind::Put, {std::string(key), Entry::Type::String, 0, 0.f, std::string(value)}};
    Queue(std::move(op));
}

void PrefsStore::DeleteKey(std::string_view key) {
    if (!CanWrite(key)) return;
    Op op{Op::Kind::Delete, {std::string(key), Entry::Type::Int, 0, 0.f, {}}};
    Queue(std::move(op));
}

void PrefsStore::DeleteAll() {
    if (!CanWrite("*")) return;
    Queue(Op{Op::Kind::DeleteAll, {}});
}

void PrefsStore::BeginBatch() { ++batchDepth_; }

void PrefsStore::EndBatch() {
    if (batchDepth_ == 0) return;
    if (--batchDepth_ == 0) TryCommit();
}

void PrefsStore::Pump() {
    if (pending_.empty() || batchDepth_ > 0 || readOnly_) return;
    const auto now = std::chrono::steady_clock::now();
    if (now < nextRetry_) return;
    TryCommit();
}

bool PrefsStore::Flush(std::chrono::milliseconds budget) {
    if (!db_ || pending_.empty()) return pending_.empty();
    batchDepth_ = 0;
    sqlite3_busy_timeout(db_, int(std::max<long long>(0, budget.count())));
    TryCommit();
    sqlite3_busy_timeout(db_, 0);
    return pending_.empty();
}

bool PrefsStore::TryCommit() {
    if (pending_.empty()) return true;
    if (!db_) return false;
    if (readOnly_) {
        pendingReason_ = "the store file is read-only";
        return false;
    }
    auto fail = [&](const std::string& what) {
        const bool full = (sqlite3_errcode(db_) & 0xff) == SQLITE_FULL;
        const std::string reason = what + ": " + sqlite3_errmsg(db_);
        if (sqlite3_get_autocommit(db_) == 0) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        // On a full disk the log only grows while it holds frames not yet copied into the store;
        // once they are, the next try writes over the log's start in place, which needs no
        // new space.
        if (full) sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        if (reason != pendingReason_) {
            log::Warning("prefs: " + std::to_string(pending_.size()) + " change(s) kept in memory, " + reason +
                         "; retrying");
            pendingReason_ = reason;
        }
        nextRetry_ = std::chrono::steady_clock::now() + kRetryEvery;
        return false;
    };
    // IMMEDIATE takes the write lock up front, so a busy file fails here and not halfway.
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return fail("cannot start a write");
    for (const Op& op : pending_) {
        sqlite3_stmt* stmt = op.kind == Op::Kind::Put ? put_ : op.kind == Op::Kind::Delete ? delete_ : deleteAll_;
        StatementReset reset{stmt};
        if (op.kind != Op::Kind::DeleteAll && !BindKey(stmt, op.entry.key)) return fail("cannot bind a key");
        if (op.kind == Op::Kind::Put) {
            switch (op.entry.type) {
                case Entry::Type::Int:
                    sqlite3_bind_int(stmt, 2, kInt);
                    sqlite3_bind_int64(stmt, 3, op.entry.i);
                    break;
                case Entry::Type::Float:
                    sqlite3_bind_int(stmt, 2, kFloat);
                    if (std::isnan(op.entry.f)) sqlite3_bind_null(stmt, 3);
                    else sqlite3_bind_double(stmt, 3, double(op.entry.f));  // exact: every float is a double
                    break;
                case Entry::Type::String:
                    sqlite3_bind_int(stmt, 2, kString);
                    sqlite3_bind_text64(stmt, 3, op.entry.s.data(), op.entry.s.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
                    break;
            }
        }
        if (sqlite3_step(stmt) != SQLITE_DONE)
            return fail(std::string(op.kind == Op::Kind::Put ? "write " : "delete ") + Quote(op.entry.key) + " failed");
    }
    if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return fail("commit failed");
    if (prefs_probe::TraceCommits()) {
        std::string line = "prefs-trace: commit after disk write " + std::to_string(prefs_probe::DiskWrites()) + ":";
        for (const Op& op : pending_)
            if (op.kind == Op::Kind::Put && op.entry.type == Entry::Type::Int)
                line += " " + op.entry.key + "=" + std::to_string(op.entry.i);
        line += "\n";
        (void)!::write(2, line.data(), line.size());  // unbuffered: a kill right after loses nothing said
    }
    if (!pendingReason_.empty()) log::Info("prefs: pending changes saved");
    ++commits_;
    pending_.clear();
    pendingReason_.clear();
    return true;
}

void PrefsStore::Save() {
    if (!db_ || readOnly_) return;
    // A checkpoint syncs the log, then the store file: everything committed is on disk.
    const int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    if (rc != SQLITE_OK && (rc & 0xff) != SQLITE_BUSY)
        log::Warning(std::string("prefs: checkpoint failed: ") + sqlite3_errmsg(db_));
}

std::vector<PrefsStore::Entry> PrefsStore::All() const {
    std::vector<Entry> entries;
    if (!db_) return entries;
    StatementReset reset{all_};
    int rc;
    while ((rc = sqlite3_step(all_)) == SQLITE_ROW) {
        Entry e{};
        const auto* name = static_cast<const char*>(sqlite3_column_blob(all_, 0));
        e.key.assign(name ? name : "", size_t(sqlite3_column_bytes(all_, 0)));
        switch (sqlite3_column_int(all_, 1)) {
            case kInt:
                e.type = Entry::Type::Int;
                e.i = sqlite3_column_int(all_, 2);
                break;
            case kFloat:
                e.type = Entry::Type::Float;
                e.f = sqlite3_column_type(all_, 2) == SQLITE_NULL ? std::numeric_limits<float>::quiet_NaN()
                                                                  : float(sqlite3_column_double(all_, 2));
                break;
            default: {
                e.type = Entry::Type::String;
                const auto* s = static_cast<const char*>(sqlite3_column_blob(all_, 2));
                e.s.assign(s ? s : "", size_t(sqlite3_column_bytes(all_, 2)));
                break;
            }
        }
        entries.push_back(std::move(e));
    }
    if (rc != SQLITE_DONE) log::Error(std::string("prefs: listing keys failed: ") + sqlite3_errmsg(db_));
    if (pending_.empty()) return entries;

    // Writes not yet committed are part of what the store holds.
    std::map<std::string, Entry> merged;
    for (Entry& e : entries) merged.emplace(e.key, std::move(e));
    for (const Op& op : pending_) {
        if (op.kind == Op::Kind::DeleteAll) merged.clear();
        else if (op.kind == Op::Kind::Delete) merged.erase(op.entry.key);
        else merged[op.entry.key] = op.entry;
    }
    entries.clear();
    for (auto& [key, e] : merged) entries.push_back(std::move(e));
    return entries;
}

}  // namespace engine
