#pragma once
// Persistent key/value store of 32-bit integers, floats and texts, kept in one SQLite file.
//
// - A key holds one value of one type; writing another type replaces it.
// - Reading a key as a type other than the one it holds returns the caller's default,
//   exactly as for an absent key (no int/float conversion, no text parsing).
// - Keys are arbitrary bytes: the empty key, quotes, UTF-8 and embedded NULs are all
//   distinct, valid keys.
// - No call ever waits on the file. A write is committed at once when the file is free;
//   when another process holds the write lock, the disk is full or the file is read-only,
//   it stays pending in memory (reads see it), is retried by later writes and Pump(), and
//   Finish() makes one last bounded try at quit and says what never reached the file. Once
//   committed, a write survives the process being killed right after.
// - A store that can be read but not opened for writing (a full disk) is played from: its
//   progress is read, writes stay pending and are retried as for a locked file.
// - Writes between BeginBatch() and EndBatch() commit together in one transaction, or not at all.
// - A closed store (never opened, or Open failed) reads every key as its default and
//   drops writes with a logged error.
// Use from one thread.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class PrefsStore {
public:
    PrefsStore();
    ~PrefsStore();
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    enum class Access { ReadWrite, ReadOnly };

    // Opens or creates the store file. A file that is not a readable store of ours
    // (garbage, truncated, foreign schema) is renamed aside to "<path>.broken-<YYYYmmdd-HHMMSS>",
    // never deleted, a warning is logged and a fresh store is started. Rows that break the
    // table's rules are dropped one by one with a warning; the rest is kept.
    // A read-only file is opened for reading: progress is kept in memory for the run and
    // saving is reported as unavailable, once. A store that cannot be opened for writing because
    // the disk fails it (full, an I/O error) is opened on its own, without the shared-memory
    // index it could not create: what it holds is read, and writes stay pending until the disk
    // takes them (other processes cannot use the file meanwhile). A store written by a newer version is refused
    // (left untouched) and Open returns false.
    // ":memory:" gives a store that lives only as long as this object.
    // Returns false when no store could be opened (missing folder, a folder in the way,
    // empty path, newer version); the store then stays closed.
    bool Open(const std::string& path, Access access = Access::ReadWrite);
    void Close();  // makes a last short try at pending writes first (see Flush)
    // The end of a run: one last try at pending writes (waiting at most `budget` for a lock),
    // committed writes pushed to stable storage, then the store closes. Returns how many
    // changes never reached the file, with the reason in `reason`; nothing is tried after
    // it, so a report made from it stays true.
    std::size_t Finish(std::chrono::milliseconds budget, std::string& reason);
    bool IsOpen() const;
    // False when the file is open for reading only: writes stay in memory for this run.
    bool CanSave() const;

    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);  // NaN and infinities round-trip
    void SetString(std::string_view key, std::string_view value);
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Writes that belong together (a stage advance, a first-run set-up): nothing between
    // BeginBatch and the matching EndBatch is committed on its own. Batches nest.
    void BeginBatch();
    void EndBatch();

    // Retries pending writes without waiting; call once a frame. Cheap when nothing is pending.
    void Pump();
    // Tries pending writes, waiting at most `budget` for a lock. Returns true when nothing is
    // left pending.
    bool Flush(std::chrono::milliseconds budget);
    std::size_t PendingCount() const { return pending_.size(); }
    // Transactions this store has committed: a store whose file lives in browser storage is copied
    // out whenever this changes.
    std::uint64_t commits() const { return commits_; }
    // Why the pending writes could not be committed (empty when nothing is pending).
    const std::string& PendingReason() const { return pendingReason_; }
    // Pushes committed writes to stable storage (against power loss). Call it on pause and quit.
    void Save();

    struct Entry {
        std::string key;
        enum class Type { Int, Float, String } type;
        int i;
        float f;
        std::string s;
    };
    // Every key in byte order of the key; only the field of the entry's type is set.
    std::vector<Entry> All() const;

private:
    enum class OpenResult { Ok, Broken, Failed, Newer };
    struct Op {
        enum class Kind { Put, Delete, DeleteAll } kind;
        Entry entry;  // key, and the value of a Put
    };
    OpenResult TryOpen(const std::string& path, bool readOnly, bool unshared, std::string& reason);
    OpenResult CreateOrCheckSchema(std::string& reason);
    bool PrepareStatements(std::string& reason);
    void DropBadRows();
    void FinalizeStatements();
    bool CanWrite(std::string_view key) const;
    bool BindKey(sqlite3_stmt* stmt, std::string_view key) const;
    void Queue(Op op);
    const Op* PendingFor(std::string_view key) const;
    bool TryCommit();

    sqlite3* db_ = nullptr;
    sqlite3_stmt* get_ = nullptr;
    sqlite3_stmt* put_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    sqlite3_stmt* deleteAll_ = nullptr;
    sqlite3_stmt* all_ = nullptr;
    std::string path_;
    bool readOnly_ = false;
    int openError_ = 0;  // SQLite's code for the last failed open step
    mutable bool warnedClosed_ = false;
    bool warnedUnsaved_ = false;
    int batchDepth_ = 0;
    std::uint64_t commits_ = 0;
    std::vector<Op> pending_;
    std::string pendingReason_;
    std::chrono::steady_clock::time_point nextRetry_{};
};

}  // namespace engine
