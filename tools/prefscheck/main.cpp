// prefscheck STORE: opens a preference store as the game would (replaying its write-ahead log),
// runs SQLite's integrity check and prints the stage progress it holds:
//   ok CurStage=6 RealCurStage=6 IsItFirstTime=1     (a key that is absent prints as "-")
//   absent                                           (no store file: killed before it was made)
// Exit status 0 when the file is sound, 1 when the integrity check fails or it cannot be read.
#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>

namespace {

std::string IntKey(sqlite3* db, const char* key) {
    sqlite3_stmt* stmt = nullptr;
    std::string out = "-";
    if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE name = ?1 AND kind = 0", -1, &stmt, nullptr) != SQLITE_OK)
        return "?";
    sqlite3_bind_text(stmt, 1, key, -1, SQLITE_STATIC);
    if (sqlite3_step(stmt) == SQLITE_ROW) out = std::to_string(sqlite3_column_int64(stmt, 0));
    sqlite3_finalize(stmt);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: prefscheck STORE\n");
        return 2;
    }
    struct stat st{};
    if (::stat(argv[1], &st) != 0) {
        std::puts("absent");
        return 0;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::printf("unreadable: %s\n", db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return 1;
    }
    sqlite3_busy_timeout(db, 5000);
    std::string result;
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr);
    while (rc == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
        const auto* line = sqlite3_column_text(stmt, 0);
        if (!result.empty()) result += "; ";
        result += line ? reinterpret_cast<const char*>(line) : "";
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_OK || result != "ok") {
        std::printf("integrity: %s\n", rc != SQLITE_OK ? sqlite3_errmsg(db) : result.c_str());
        sqlite3_close(db);
        return 1;
    }
    // A store killed before its table was made is empty but sound.
    std::printf("ok CurStage=%s RealCurStage=%s IsItFirstTime=%s\n", IntKey(db, "CurStage").c_str(),
                IntKey(db, "RealCurStage").c_str(), IntKey(db, "IsItFirstTime").c_str());
    sqlite3_close(db);
    return 0;
}
