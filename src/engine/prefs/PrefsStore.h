#pragma once
// Persistent key/value store of 32-bit integers, floats and texts, kept in one SQLite file.
//
// - A key holds one value of one type; writing another type replaces it.
// - Reading a key as a type other than the one it holds returns the caller's default,
//   exactly as for an absent key (no int/float conversion, no text parsing).
// - Keys are arbitrary bytes: the empty key, quotes, UTF-8 and embedded NULs are all
//   distinct, valid keys.
// - Every completed Set/Delete is committed before it returns and survives the process
//   being killed right after.
// - A closed store (never opened, or Open failed) reads every key as its default and
//   drops writes with a logged error.
// Use from one thread.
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

    // Opens or creates the store file. A file that is not a readable store of ours
    // (garbage, truncated, foreign schema) is renamed aside to "<path>.broken-<YYYYmmdd-HHMMSS>",
    // never deleted, a warning is logged and a fresh store is started.
    // ":memory:" gives a store that lives only as long as this object.
    // Returns false only when no writable store could be opened (missing folder, a folder
    // in the way, read-only file, empty path); the store then stays closed.
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const;

    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);  // NaN and infinities round-trip
    void SetString(std::string_view key, std::string_view value);
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();
    // Writes are durable against a process crash as soon as they return; Save also pushes
    // them to stable storage (against power loss). Call it on pause and quit.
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
    enum class OpenResult { Ok, Broken, Failed };
    OpenResult TryOpen(const std::string& path, std::string& reason);
    OpenResult CreateOrCheckSchema(std::string& reason);
    bool PrepareStatements(std::string& reason);
    void FinalizeStatements();
    bool CanWrite(std::string_view key) const;
    bool BindKey(sqlite3_stmt* stmt, std::string_view key) const;
    void Run(sqlite3_stmt* stmt, std::string_view what, std::string_view key);

    sqlite3* db_ = nullptr;
    sqlite3_stmt* get_ = nullptr;
    sqlite3_stmt* put_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    sqlite3_stmt* deleteAll_ = nullptr;
    sqlite3_stmt* all_ = nullptr;
    mutable bool warnedClosed_ = false;
};

}  // namespace engine
