#include "engine/prefs/PrefsStore.h"

#include "engine/platform/Log.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <system_error>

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

// Runs a fixed, parameterless statement and hands back its first column of the first row.
int QueryOne(sqlite3* db, const char* sql, std::string* text, long long* number) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        if (text) {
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

bool PrefsStore::Open(const std::string& path) {
    Close();
    warnedClosed_ = false;
    if (path.empty()) {
        // SQLite would quietly make a temporary file that is gone on close.
        log::Error("prefs: no store path given");
        return false;
    }

    std::string reason;
    OpenResult result = TryOpen(path, reason);
    if (result == OpenResult::Broken) {
        const std::string aside = MoveAside(path);
        if (aside.empty()) {
            log::Error("prefs: " + path + " is unreadable (" + reason + ") and could not be moved aside");
            return false;
        }
        log::Warning("prefs: " + path + " is not a readable preference store (" + reason + "); moved it to " +
                     aside + " and started a fresh store");
        result = TryOpen(path, reason);
    }
    if (result != OpenResult::Ok) {
        log::Error("prefs: cannot open " + path + ": " + reason);
        return false;
    }
    return true;
}

PrefsStore::OpenResult PrefsStore::TryOpen(const std::string& path, std::string& reason) {
    if (path != ":memory:" && LacksSqliteHeader(path)) {
        reason = "not an SQLite file";
        return OpenResult::Broken;
    }
    int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK && sqlite3_db_readonly(db_, "main") == 1) {
        // SQLite falls back to read-only silently; a store that drops every write is no store.
        reason = "the file is read-only";
        rc = SQLITE_READONLY;
    } else if (rc != SQLITE_OK) {
        reason = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    }
    if (rc != SQLITE_OK) {
        sqlite3_close(db_);
        db_ = nullptr;
        return OpenResult::Failed;
    }
    // Until the file is known to be ours, closing must not checkpoint a WAL into it:
    // a broken file goes aside with its bytes as they were.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_busy_timeout(db_, 2000);  // another process of ours may hold the write lock briefly

    const OpenResult result = CreateOrCheckSchema(reason);
    if (result != OpenResult::Ok) {
        FinalizeStatements();
        sqlite3_close(db_);
        db_ = nullptr;
        return result;
    }
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return OpenResult::Ok;
}

PrefsStore::OpenResult PrefsStore::CreateOrCheckSchema(std::string& reason) {
    auto fail = [&](int rc) {
        reason = sqlite3_errmsg(db_);
        return IsCorruption(rc) ? OpenResult::Broken : OpenResult::Failed;
    };

    // Read-only checks first: nothing may be written to a file that turns out not to be ours.
    // quick_check reads every page, which is what finds a truncated file; the store is small.
    std::string check;
    int rc = QueryOne(db_, "PRAGMA quick_check(1)", &check, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    if (check != "ok") {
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
    if (!empty && version != kSchemaVersion) {
        reason = "unknown store version " + std::to_string(version);
        return OpenResult::Broken;
    }
    // Tagged as ours, but the table must also be the one our statements expect.
    if (!empty && !PrepareStatements(reason)) return OpenResult::Broken;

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
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            return IsCorruption(rc) ? OpenResult::Broken : OpenResult::Failed;
        }
    }
    if (empty && !PrepareStatements(reason)) return OpenResult::Failed;
    return OpenResult::Ok;
}

bool PrefsStore::PrepareStatements(std::string& reason) {
    struct { sqlite3_stmt** stmt; const char* sql; } const statements[] = {
        {&get_, "SELECT kind, value FROM prefs WHERE name = ?1"},
        {&put_, "INSERT OR REPLACE INTO prefs(name, kind, value) VALUES(?1, ?2, ?3)"},
        {&delete_, "DELETE FROM prefs WHERE name = ?1"},
        {&deleteAll_, "DELETE FROM prefs"},
        {&all_, "SELECT name, kind, value FROM prefs ORDER BY name"},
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
    FinalizeStatements();
    sqlite3_close(db_);  // the last connection checkpoints and removes the WAL
    db_ = nullptr;
}

bool PrefsStore::BindKey(sqlite3_stmt* stmt, std::string_view key) const {
    // Bound with its length: keys may hold NULs and need no terminator.
    return sqlite3_bind_text64(stmt, 1, key.data(), key.size(), SQLITE_TRANSIENT, SQLITE_UTF8) == SQLITE_OK;
}

int PrefsStore::GetInt(std::string_view key, int defaultValue) const {
    if (!db_ || !BindKey(get_, key)) return defaultValue;
    StatementReset reset{get_};
    if (sqlite3_step(get_) != SQLITE_ROW || sqlite3_column_int(get_, 0) != kInt) return defaultValue;
    const sqlite3_int64 v = sqlite3_column_int64(get_, 1);
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return defaultValue;
    return int(v);
}

float PrefsStore::GetFloat(std::string_view key, float defaultValue) const {
    if (!db_ || !BindKey(get_, key)) return defaultValue;
    StatementReset reset{get_};
    if (sqlite3_step(get_) != SQLITE_ROW || sqlite3_column_int(get_, 0) != kFloat) return defaultValue;
    // SQLite has no NaN: it is stored as NULL.
    if (sqlite3_column_type(get_, 1) == SQLITE_NULL) return std::numeric_limits<float>::quiet_NaN();
    return float(sqlite3_column_double(get_, 1));
}

std::string PrefsStore::GetString(std::string_view key, std::string_view defaultValue) const {
    if (!db_ || !BindKey(get_, key)) return std::string(defaultValue);
    StatementReset reset{get_};
    if (sqlite3_step(get_) != SQLITE_ROW || sqlite3_column_int(get_, 0) != kString) return std::string(defaultValue);
    const auto* p = static_cast<const char*>(sqlite3_column_blob(get_, 1));  // blob: keeps embedded NULs
    return std::string(p ? p : "", size_t(sqlite3_column_bytes(get_, 1)));
}

bool PrefsStore::HasKey(std::string_view key) const {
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

void PrefsStore::Run(sqlite3_stmt* stmt, std::string_view what, std::string_view key) {
    StatementReset reset{stmt};
    const int rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE)
        log::Error("prefs: " + std::string(what) + " " + Quote(key) + " failed: " + sqlite3_errmsg(db_));
}

void PrefsStore::SetInt(std::string_view key, int value) {
    if (!CanWrite(key) || !BindKey(put_, key)) return;
    sqlite3_bind_int(put_, 2, kInt);
    sqlite3_bind_int64(put_, 3, value);
    Run(put_, "write", key);
}

void PrefsStore::SetFloat(std::string_view key, float value) {
    if (!CanWrite(key) || !BindKey(put_, key)) return;
    sqlite3_bind_int(put_, 2, kFloat);
    if (std::isnan(value))
        sqlite3_bind_null(put_, 3);
    else
        sqlite3_bind_double(put_, 3, double(value));  // exact: every float is a double
    Run(put_, "write", key);
}

void PrefsStore::SetString(std::string_view key, std::string_view value) {
    if (!CanWrite(key) || !BindKey(put_, key)) return;
    sqlite3_bind_int(put_, 2, kString);
    sqlite3_bind_text64(put_, 3, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    Run(put_, "write", key);
}

void PrefsStore::DeleteKey(std::string_view key) {
    if (!CanWrite(key) || !BindKey(delete_, key)) return;
    Run(delete_, "delete", key);
}

void PrefsStore::DeleteAll() {
    if (!CanWrite("*")) return;
    Run(deleteAll_, "delete", "*");
}

void PrefsStore::Save() {
    if (!db_) return;
    // A checkpoint syncs the log, then the store file: everything committed is on disk.
    const int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    if (rc != SQLITE_OK) log::Warning(std::string("prefs: checkpoint failed: ") + sqlite3_errmsg(db_));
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
    return entries;
}

}  // namespace engine
