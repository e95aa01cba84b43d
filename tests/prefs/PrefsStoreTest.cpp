/*
 * Exercises the preference store against real SQLite files: exact round trips, damaged, foreign,
 * newer and read-only files, and writes that cannot reach the disk yet. The fixture gives each
 * test a folder of its own, with path_ as the store file, and AsideFiles finds what the store has
 * moved out of the way. Raw SQLite connections make foreign tables, bad rows and a held lock,
 * while the disk probe plays a full disk. Since a store can answer from changes still in memory,
 * tests of what was saved close it or open a second store on the same file.
 */
#include "engine/platform/Log.h"
#include "engine/prefs/DiskWriteProbe.h"
#include "engine/prefs/PrefsStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <regex>
#include <set>

namespace fs = std::filesystem;
using engine::PrefsStore;
using namespace std::string_literals;

namespace {

// Binary mode keeps every byte as stored. A file that cannot be opened reads as an empty string.
std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the whole content, so a longer earlier file leaves no tail behind.
void WriteBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

class PrefsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Many of these tests provoke warnings and errors on purpose, so they are kept off stderr
        // until TearDown.
        engine::log::SetStderr(false);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        // Names of parameterised tests contain slashes, which would turn the folder name into a
        // nested path.
        for (char& c : name) if (c == '/') c = '_';
        // The process id and the full test name keep tests running in parallel from sharing a
        // store.
        dir_ = fs::temp_directory_path() / ("stepback-prefs-" + std::to_string(getpid()) + "-" + name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        path_ = (dir_ / "prefs.db").string();
    }
    void TearDown() override {
        engine::prefs_probe::SetFreeSpace(-1);  // a test that ends early leaves no full disk behind
        // With an error code, a failed cleanup does not throw out of TearDown.
        std::error_code ec;
        fs::remove_all(dir_, ec);
        engine::log::SetStderr(true);
    }
    // Files in the test folder named "<store>.broken-YYYYmmdd-HHMMSS[-n]" (the store's WAL/SHM aside).
    std::vector<fs::path> AsideFiles() const {
        // The whole file name has to match, so an aside file ending in -wal or -shm is not
        // counted, while a numbered one such as prefs.db.broken-20240301-120000-1 is.
        static const std::regex pattern(R"(prefs\.db\.broken-\d{8}-\d{6}(-\d+)?)");
        std::vector<fs::path> found;
        for (const auto& e : fs::directory_iterator(dir_))
            if (std::regex_match(e.path().filename().string(), pattern)) found.push_back(e.path());
        // Folder iteration has no defined order, so sorting keeps the result stable.
        std::sort(found.begin(), found.end());
        return found;
    }

    fs::path dir_;
    std::string path_;
};

// Values that break naive storage: extremes, NaN (SQLite has none), NULs, SQL in text.
struct Sample {
    std::string key;
    // Says which of i, f and s holds the value; the other two stay at their defaults.
    PrefsStore::Entry::Type type;
    int i = 0;
    float f = 0.f;
    std::string s;
};

Sample I(std::string key, int v) { return {std::move(key), PrefsStore::Entry::Type::Int, v, 0.f, {}}; }
Sample F(std::string key, float v) { return {std::move(key), PrefsStore::Entry::Type::Float, 0, v, {}}; }
Sample S(std::string key, std::string v) { return {std::move(key), PrefsStore::Entry::Type::String, 0, 0.f, std::move(v)}; }

std::vector<Sample> Samples() {
    using L = std::numeric_limits<float>;
    // The text with NULs needs the s suffix: it keeps all four bytes of "a\0b\0", where a plain
    // literal would end at the first NUL. The long text is far larger than a 4096 byte page, so
    // one value has to span many pages.
    return {
        I("int/zero", 0), I("int/min", INT_MIN), I("int/max", INT_MAX), I("int/minus-one", -1),
        F("float/zero", 0.f), F("float/negative-zero", -0.f), F("float/fraction", 0.1f),
        F("float/denormal", L::denorm_min()), F("float/max", L::max()), F("float/inf", L::infinity()),
        F("float/-inf", -L::infinity()), F("float/nan", L::quiet_NaN()),
        S("text/empty", ""), S("text/date", "2024-03-01"), S("text/sql", "'); DROP TABLE prefs; --"),
        S("text/unicode", "h\xC3\xA9llo \xE2\x9C\x93 \xF0\x9F\x8E\xAE"), S("text/nul", "a\0b\0"s),
        S("text/long", std::string(200000, 'x')),
    };
}

// Uses the setter that matches the sample's type, since the setter decides the type stored under
// the key.
void Write(PrefsStore& store, const Sample& s) {
    switch (s.type) {
        case PrefsStore::Entry::Type::Int: store.SetInt(s.key, s.i); break;
        case PrefsStore::Entry::Type::Float: store.SetFloat(s.key, s.f); break;
        case PrefsStore::Entry::Type::String: store.SetString(s.key, s.s); break;
    }
}

void ExpectStored(const PrefsStore& store, const Sample& s) {
    SCOPED_TRACE(s.key);
    ASSERT_TRUE(store.HasKey(s.key));
    switch (s.type) {
        // The defaults passed to the getters are values no sample uses, so a read that falls back
        // to them fails the comparison.
        case PrefsStore::Entry::Type::Int: EXPECT_EQ(store.GetInt(s.key, 12345), s.i); break;
        case PrefsStore::Entry::Type::Float: {
            const float got = store.GetFloat(s.key, 12345.f);
            // NaN is unequal even to itself, so it needs its own check.
            if (std::isnan(s.f)) {
                EXPECT_TRUE(std::isnan(got)) << got;
            } else {
                EXPECT_EQ(got, s.f);
                // Negative zero compares equal to zero; the sign bit is what tells them apart.
                EXPECT_EQ(std::signbit(got), std::signbit(s.f));
            }
            break;
        }
        case PrefsStore::Entry::Type::String: EXPECT_EQ(store.GetString(s.key, "default"), s.s); break;
    }
}

TEST_F(PrefsStoreTest, EveryTypeRoundTripsInMemoryAndAcrossReopen) {
    const auto samples = Samples();
    {
        PrefsStore memory;
        ASSERT_TRUE(memory.Open(":memory:"));
        for (const auto& s : samples) Write(memory, s);
        // Reading starts after all the writes, so a value overwritten by a later key would show up
        // here.
        for (const auto& s : samples) ExpectStored(memory, s);
    }
    {
        PrefsStore store;
        ASSERT_TRUE(store.Open(path_));
        for (const auto& s : samples) Write(store, s);
        // Closing before the reopen leaves the file as the one place the values can come from.
        store.Close();
        EXPECT_FALSE(store.IsOpen());
    }
    PrefsStore reopened;
    ASSERT_TRUE(reopened.Open(path_));
    for (const auto& s : samples) ExpectStored(reopened, s);
    EXPECT_TRUE(AsideFiles().empty()) << "a store of ours must never be taken for a broken one";
}

TEST_F(PrefsStoreTest, AllListsEveryKeyOnceInByteOrderWithItsType) {
    PrefsStore store;
    ASSERT_TRUE(store.Open(":memory:"));
    const auto samples = Samples();
    for (const auto& s : samples) Write(store, s);
    store.SetInt("int/zero", 7);  // rewriting a key must not add a second entry

    const auto all = store.All();
    ASSERT_EQ(all.size(), samples.size());
    // Strictly rising neighbours prove two things at once: byte order, and no key listed twice.
    for (size_t n = 1; n < all.size(); ++n) EXPECT_LT(all[n - 1].key, all[n].key);
    for (const auto& e : all) {
        const auto it = std::find_if(samples.begin(), samples.end(), [&](const Sample& s) { return s.key == e.key; });
        ASSERT_NE(it, samples.end()) << e.key;
        EXPECT_EQ(e.type, it->type) << e.key;
        // This key was rewritten above, so its sample value of 0 no longer applies.
        if (e.key == "int/zero") EXPECT_EQ(e.i, 7);
        else if (e.type == PrefsStore::Entry::Type::Int) EXPECT_EQ(e.i, it->i) << e.key;
        else if (e.type == PrefsStore::Entry::Type::String) EXPECT_EQ(e.s, it->s) << e.key;
        else if (std::isnan(it->f)) EXPECT_TRUE(std::isnan(e.f)) << e.key;
        else EXPECT_EQ(e.f, it->f) << e.key;
    }
}

TEST_F(PrefsStoreTest, AbsentKeysAndClosedStoreGiveTheCallersDefault) {
    PrefsStore store;
    // Never opened: reads are defaults, writes are dropped with one logged error.
    {
        engine::log::Capture capture;
        store.SetInt("CurStage", 3);
        store.SetString("PREF_IDCU", "abc");
        EXPECT_EQ(capture.Lines().size(), 1u);
        EXPECT_TRUE(capture.Contains(engine::log::Level::Error, "not open"));
    }
    // The dropped write must not be readable: the caller gets 9, not the 3 passed to SetInt.
    EXPECT_EQ(store.GetInt("CurStage", 9), 9);
    EXPECT_FALSE(store.HasKey("CurStage"));
    EXPECT_TRUE(store.All().empty());

    // The same object can still be opened after its early writes were dropped, and those writes do
    // not come back.
    ASSERT_TRUE(store.Open(":memory:"));
    EXPECT_EQ(store.GetInt("CurStage"), 0);
    EXPECT_EQ(store.GetInt("CurStage", -4), -4);
    EXPECT_EQ(store.GetFloat("volume"), 0.f);
    EXPECT_EQ(store.GetFloat("volume", 0.75f), 0.75f);
    EXPECT_EQ(store.GetString("PREF_LAST_ACCESS_DATE"), "");
    EXPECT_EQ(store.GetString("PREF_LAST_ACCESS_DATE", "new"), "new");
    EXPECT_FALSE(store.HasKey("CurStage"));
}

TEST_F(PrefsStoreTest, AWriteOfAnotherTypeReplacesAndMismatchedReadsGiveTheDefault) {
    PrefsStore store;
    ASSERT_TRUE(store.Open(":memory:"));

    // A float with a fraction, so that a truncating read would return 2 instead of the default.
    store.SetFloat("k", 2.75f);
    EXPECT_EQ(store.GetInt("k", -1), -1) << "no truncation of a float into an int";
    EXPECT_EQ(store.GetString("k", "d"), "d");
    store.SetInt("k", 5);
    EXPECT_EQ(store.GetFloat("k", -1.f), -1.f) << "no widening of an int into a float";
    EXPECT_EQ(store.GetString("k", "d"), "d");
    EXPECT_EQ(store.GetInt("k"), 5);
    store.SetString("k", "5");
    EXPECT_EQ(store.GetInt("k", -1), -1) << "no parsing of text";
    EXPECT_EQ(store.GetFloat("k", -1.f), -1.f);
    EXPECT_EQ(store.GetString("k"), "5");

    const auto all = store.All();
    // A key has one entry whatever its type, so the three writes leave just the last one.
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].type, PrefsStore::Entry::Type::String);
}

TEST_F(PrefsStoreTest, KeysAreExactBytes) {
    PrefsStore store;
    ASSERT_TRUE(store.Open(":memory:"));
    // Near twins that a loose comparison would merge: upper and lower case, a trailing space, keys
    // that differ only after a NUL, and an accented e written as one code point or as a letter
    // plus a combining mark.
    const std::vector<std::string> keys = {
        "", " ", "a", "A", "a ", "a\0b"s, "a\0c"s, "\0"s, "it's", "\"quoted\"", "%_*?", "\xC3\xA9", "e\xCC\x81",
    };
    // Numbering starts at 1, so neither a missing key, which reads as 0, nor two keys sharing an
    // entry can give the expected value.
    for (size_t n = 0; n < keys.size(); ++n) store.SetInt(keys[n], int(n) + 1);
    for (size_t n = 0; n < keys.size(); ++n) EXPECT_EQ(store.GetInt(keys[n]), int(n) + 1) << n;
    EXPECT_EQ(store.All().size(), keys.size());
    // This key is two bytes long. A comparison that stopped at the NUL would take it for "a".
    EXPECT_FALSE(store.HasKey("a\0"s)) << "a key is not matched by its prefix";
    EXPECT_FALSE(store.HasKey("%")) << "no pattern matching";
    store.DeleteKey("a\0b"s);
    EXPECT_TRUE(store.HasKey("a\0c"s));
    EXPECT_EQ(store.All().size(), keys.size() - 1);
}

// The first store is never saved or closed by hand; going out of scope has to be enough for both
// its writes and its delete to last.
TEST_F(PrefsStoreTest, DeleteKeyAndDeleteAllPersist) {
    {
        PrefsStore store;
        ASSERT_TRUE(store.Open(path_));
        store.SetInt("AdIS", 1);
        store.SetInt("AdRV", 2);
        store.SetString("retentionStamp", "2024-01-01");
        store.DeleteKey("AdIS");
        store.DeleteKey("never-set");  // no-op, no error
        EXPECT_FALSE(store.HasKey("AdIS"));
        EXPECT_EQ(store.GetInt("AdIS", 42), 42);
        EXPECT_TRUE(store.HasKey("AdRV"));
    }
    {
        PrefsStore store;
        ASSERT_TRUE(store.Open(path_));
        EXPECT_FALSE(store.HasKey("AdIS"));
        EXPECT_EQ(store.GetInt("AdRV"), 2);
        EXPECT_EQ(store.GetString("retentionStamp"), "2024-01-01");
        store.DeleteAll();
        EXPECT_TRUE(store.All().empty());
        // Only this key may be there after the next open, which shows that the wipe reached the
        // file as well.
        store.SetInt("CurStage", 1);  // still writable after wiping
        store.Save();
    }
    PrefsStore store;
    ASSERT_TRUE(store.Open(path_));
    const auto all = store.All();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].key, "CurStage");
    EXPECT_EQ(all[0].i, 1);
}

TEST_F(PrefsStoreTest, TwoStoresOnOneFileShareIt) {
    // A second handle (a tool, a second launch) is neither locked out nor taken for corruption.
    PrefsStore a, b;
    ASSERT_TRUE(a.Open(path_));
    ASSERT_TRUE(b.Open(path_));
    a.SetInt("CurStage", 4);
    // The second store was opened before this write and sees it without being reopened.
    EXPECT_EQ(b.GetInt("CurStage"), 4);
    b.SetString("PREF_IDCU", "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(a.GetString("PREF_IDCU"), "0123456789abcdef0123456789abcdef");
    EXPECT_TRUE(AsideFiles().empty());
}

// The child writes without end and acknowledges each completed round through a pipe; the
// parent kills it at an arbitrary moment and then expects every acknowledged write.
TEST_F(PrefsStoreTest, CompletedWritesSurviveSigkill) {
    constexpr int kAcksBeforeKill = 300;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        PrefsStore store;  // opened after the fork: a connection never crosses it
        // The child leaves through _exit, which skips the exit handlers and buffered output it
        // inherited from the test process. The codes tell a failed open (2) from a failed
        // acknowledgement (3).
        if (!store.Open(path_)) _exit(2);
        for (int i = 0;; ++i) {
            const std::string n = std::to_string(i);
            store.SetInt("int/" + n, i);
            store.SetFloat("float/" + n, float(i) + 0.5f);
            store.SetString("text/" + n, "round " + n);
            // Even rounds take their int key away again, so deletes are put to the same test as
            // writes: round 4 must leave no int/4, and round 5 must leave int/5 holding 5.
            if (i % 2 == 0) store.DeleteKey("int/" + n);
            // Sent after every call of the round has returned, so a number in the pipe stands for
            // a completed round. A write this small to a pipe is not split.
            if (write(fds[1], &i, sizeof i) != sizeof i) _exit(3);
        }
    }
    // The parent has to give up its own writing end, or the draining loop below would never see
    // the end of the pipe and would wait forever.
    close(fds[1]);
    int acked = -1;
    int received = 0;
    while (received < kAcksBeforeKill) {
        pollfd pfd{fds[0], POLLIN, 0};
        // Waits up to a minute for each round, so a stuck child fails the test instead of hanging
        // it.
        ASSERT_EQ(poll(&pfd, 1, 60000), 1) << "child stopped acknowledging";
        int i;
        ASSERT_EQ(read(fds[0], &i, sizeof i), ssize_t(sizeof i)) << "child exited early";
        acked = i;
        ++received;
    }
    // This signal cannot be caught, so no destructor or close runs in the child.
    kill(child, SIGKILL);
    int status = 0;
    // Once the child has been reaped its end of the pipe is closed, and the drain ends when the
    // pipe is empty.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Drain acknowledgements sent before the kill landed: those writes completed too.
    int i;
    while (read(fds[0], &i, sizeof i) == ssize_t(sizeof i)) acked = i;
    close(fds[0]);
    // Rules out a child that ended by itself through one of its exit codes.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    PrefsStore store;
    ASSERT_TRUE(store.Open(path_));
    EXPECT_TRUE(AsideFiles().empty());
    // Stops at the last acknowledged round. The one under way when the kill landed may be partly
    // stored, so nothing is expected of it.
    for (int r = 0; r <= acked; ++r) {
        const std::string n = std::to_string(r);
        if (r % 2 == 0) EXPECT_FALSE(store.HasKey("int/" + n)) << n;
        else EXPECT_EQ(store.GetInt("int/" + n, -1), r) << n;
        EXPECT_EQ(store.GetFloat("float/" + n, -1.f), float(r) + 0.5f) << n;
        ASSERT_EQ(store.GetString("text/" + n), "round " + n);
    }
}

// One way to spoil a store file, with the name shown when its case fails.
struct BrokenCase {
    const char* name;
    std::function<void(const std::string& path)> make;  // leaves the unreadable file at path
};

// Writes 300 values of 100 bytes, about 30,000 bytes in all, so the file has several 4096 byte
// pages to cut or damage. The store closes on return, before a caller changes the file.
void MakeStoreWithData(const std::string& path) {
    PrefsStore store;
    ASSERT_TRUE(store.Open(path));
    for (int i = 0; i < 300; ++i) store.SetString("key/" + std::to_string(i), std::string(100, char('a' + i % 26)));
}

void Truncate(const std::string& path, std::uintmax_t size) { fs::resize_file(path, size); }

// Goes through SQLite directly, so the table, the tag and the version are exactly what the given
// SQL sets.
void MakeForeignDatabase(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// These run from files that are not databases at all, through stores cut or damaged at various
// points, to valid databases whose tag, version or table is not the expected one. In all of them
// Open must succeed with an empty store.
const BrokenCase kBrokenCases[] = {
    {"garbage", [](const std::string& p) { WriteBytes(p, std::string(5000, '\x5a') + "not a store"); }},
    {"one byte", [](const std::string& p) { WriteBytes(p, "x"); }},
    {"header cut short", [](const std::string& p) { MakeStoreWithData(p); Truncate(p, 50); }},
    {"first page only", [](const std::string& p) { MakeStoreWithData(p); Truncate(p, 4096); }},
    {"half", [](const std::string& p) {
         MakeStoreWithData(p);
         // Rounds half the size down to whole pages: 45056 bytes give 22528, then 5 pages, so
         // 20480 are kept. The cut falls between pages, and the pages that remain are intact.
         Truncate(p, fs::file_size(p) / 2 / 4096 * 4096);
     }},
    {"last page lost", [](const std::string& p) { MakeStoreWithData(p); Truncate(p, fs::file_size(p) - 4096); }},
    {"damaged page", [](const std::string& p) {
         MakeStoreWithData(p);
         std::string bytes = ReadBytes(p);
         // Page 1 fills the first 4096 bytes, so this offset starts page 2. The file header stays
         // valid, and the damage lies in the table behind it.
         for (size_t n = 4096; n < 4096 + 64; ++n) bytes[n] = '\xff';  // the table's root page header
         WriteBytes(p, bytes);
     }},
    {"another program's database",
     [](const std::string& p) { MakeForeignDatabase(p, "CREATE TABLE scores(name TEXT, points INT);"); }},
    {"our tag, unknown older version", [](const std::string& p) {
         // The columns carry the expected names, so the version number is what marks this file as
         // unusable.
         MakeForeignDatabase(p, "CREATE TABLE prefs(name TEXT PRIMARY KEY, kind INT, value);"
                                "PRAGMA application_id=1398030928; PRAGMA user_version=0;");
     }},
    {"our tag, other table", [](const std::string& p) {
         // Tag and version both fit here, but the columns do not, so a matching tag alone must not
         // be enough.
         MakeForeignDatabase(p, "CREATE TABLE prefs(k TEXT PRIMARY KEY, v);"
                                "PRAGMA application_id=1398030928; PRAGMA user_version=1;");
     }},
};

TEST_F(PrefsStoreTest, UnreadableFileIsMovedAsideIntactAndAFreshStoreStarts) {
    for (const auto& c : kBrokenCases) {
        SCOPED_TRACE(c.name);
        // Starts each case in an empty folder, or the aside file of the last case would be counted
        // again.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        c.make(path_);
        // A fatal assertion inside make returns only from the helper it is in, so the test has to
        // stop itself here.
        if (HasFatalFailure()) return;
        // Has to be read before Open, which moves the file away.
        const std::string original = ReadBytes(path_);

        PrefsStore store;
        engine::log::Capture capture;
        ASSERT_TRUE(store.Open(path_));
        EXPECT_TRUE(capture.Contains(engine::log::Level::Warning, path_));

        const auto aside = AsideFiles();
        ASSERT_EQ(aside.size(), 1u);
        // Comparing inside EXPECT_TRUE keeps a failure from printing the whole binary content.
        EXPECT_TRUE(ReadBytes(aside[0]) == original) << "the broken file must be kept byte for byte";
        EXPECT_TRUE(store.All().empty());
        store.SetInt("CurStage", 2);
        store.Close();

        PrefsStore reopened;
        ASSERT_TRUE(reopened.Open(path_));
        EXPECT_EQ(reopened.GetInt("CurStage"), 2);
        // Opening again must accept the fresh store as it is, so the count stays at one.
        EXPECT_EQ(AsideFiles().size(), 1u);
    }
}

TEST_F(PrefsStoreTest, RepeatedBreakageKeepsEveryAsideFile) {
    // Two breakages within one second must not overwrite the first aside file.
    for (int round = 0; round < 3; ++round) {
        // Overwrites the fresh store that the previous round left at this path, so each round
        // starts from a broken file again.
        WriteBytes(path_, "garbage round " + std::to_string(round) + std::string(600, '#'));
        PrefsStore store;
        ASSERT_TRUE(store.Open(path_));
    }
    const auto aside = AsideFiles();
    ASSERT_EQ(aside.size(), 3u);
    std::set<std::string> contents;
    // "garbage round 0" is 15 characters long, so the part kept ends with the round number. A set
    // makes the order of the aside names irrelevant.
    for (const auto& p : aside) contents.insert(ReadBytes(p).substr(0, 15));
    EXPECT_EQ(contents, (std::set<std::string>{"garbage round 0", "garbage round 1", "garbage round 2"}));
}

TEST_F(PrefsStoreTest, EmptyFileIsANewStore) {
    WriteBytes(path_, "");  // what a crash between create and first write leaves: nothing to keep
    PrefsStore store;
    // Unlike the one byte file among the broken cases, a file with no content is simply filled in.
    ASSERT_TRUE(store.Open(path_));
    EXPECT_TRUE(AsideFiles().empty());
    store.SetInt("IsItFirstTime", 1);
    EXPECT_EQ(store.GetInt("IsItFirstTime"), 1);
}

TEST_F(PrefsStoreTest, UnopenablePathFailsWithoutTouchingAnything) {
    // A missing parent folder is not created, and a folder standing where the file should be is
    // not moved aside.
    const struct {
        const char* name;
        std::string path;
    } cases[] = {
        {"missing folder", (dir_ / "no" / "such" / "prefs.db").string()},
        {"a folder in the way", dir_.string()},
        {"empty path", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PrefsStore store;
        engine::log::Capture capture;
        EXPECT_FALSE(store.Open(c.path));
        EXPECT_FALSE(store.IsOpen());
        EXPECT_TRUE(capture.Contains(engine::log::Level::Error, "prefs"));
        // After a failed open the store acts like a closed one: the write is dropped and the read
        // gives the default.
        store.SetInt("CurStage", 3);
        EXPECT_EQ(store.GetInt("CurStage", -1), -1);
        EXPECT_TRUE(fs::is_directory(dir_));
        EXPECT_FALSE(fs::exists(dir_ / "no"));
    }
    // Nothing was moved aside or created next to the folder either.
    size_t siblings = 0;
    // In the second case the path is the test folder itself, so an aside copy would appear beside
    // it in the parent folder. The rfind from position 0 tests whether a name starts with that
    // prefix.
    for (const auto& e : fs::directory_iterator(dir_.parent_path()))
        if (e.path().filename().string().rfind(dir_.filename().string() + ".broken", 0) == 0) ++siblings;
    EXPECT_EQ(siblings, 0u);
}

TEST_F(PrefsStoreTest, ReadOnlyFileIsReadAndKept) {
    MakeStoreWithData(path_);
    {
        PrefsStore store;
        ASSERT_TRUE(store.Open(path_));
        store.SetInt("CurStage", 7);
    }
    // The folder stays writable, so moving the file aside would still be possible; its absence
    // later is the store's decision.
    ASSERT_EQ(chmod(path_.c_str(), 0444), 0);
    if (access(path_.c_str(), W_OK) == 0) {
        // The mode is put back on this way out too, not only at the end of the test.
        chmod(path_.c_str(), 0644);
        GTEST_SKIP() << "running with permission override (root): a 0444 file stays writable";
    }
    const std::string original = ReadBytes(path_);
    PrefsStore store;
    engine::log::Capture capture;
    ASSERT_TRUE(store.Open(path_));
    EXPECT_FALSE(store.CanSave());
    EXPECT_EQ(store.GetInt("CurStage"), 7);
    EXPECT_TRUE(capture.Contains(engine::log::Level::Warning, "saving is unavailable"));
    // Closed before the comparison, so anything written on closing would show up in the bytes.
    store.Close();
    EXPECT_TRUE(AsideFiles().empty());
    EXPECT_TRUE(ReadBytes(path_) == original);
    chmod(path_.c_str(), 0644);
}

// Root cannot be kept out of a 0444 file, so this opens it read-only on purpose: the same path a
// read-only file takes for a player.
TEST_F(PrefsStoreTest, ReadOnlyStorePlaysFromItsProgressAndWarnsOnce) {
    {
        PrefsStore store;
        ASSERT_TRUE(store.Open(path_));
        store.SetInt("CurStage", 5);
        store.SetInt("RealCurStage", 21);
    }
    // Taken after the first store has closed, so it is the finished file that must stay unchanged.
    const std::string original = ReadBytes(path_);
    PrefsStore store;
    engine::log::Capture capture;
    ASSERT_TRUE(store.Open(path_, PrefsStore::Access::ReadOnly));
    EXPECT_FALSE(store.CanSave());
    EXPECT_EQ(store.GetInt("CurStage"), 5);
    EXPECT_EQ(store.GetInt("RealCurStage"), 21);
    // The run goes on with its progress in memory.
    store.SetInt("CurStage", 6);
    // A delete has to hide the stored row in memory, because the file still contains it.
    store.DeleteKey("RealCurStage");
    store.SetString("PREF_IDCU", "abc");
    EXPECT_EQ(store.GetInt("CurStage"), 6);
    EXPECT_FALSE(store.HasKey("RealCurStage"));
    // The file's two keys less the deleted one plus the new one make two, and CurStage sorts
    // first.
    ASSERT_EQ(store.All().size(), 2u);
    EXPECT_EQ(store.All()[0].key, "CurStage");
    // Two writes and one delete: a delete waits like any other change.
    EXPECT_EQ(store.PendingCount(), 3u);
    EXPECT_FALSE(store.Flush(std::chrono::milliseconds(0)));
    EXPECT_NE(store.PendingReason().find("read-only"), std::string::npos);
    size_t warnings = 0;
    for (const auto& line : capture.Lines())
        if (line.text.find("saving is unavailable") != std::string::npos) ++warnings;
    // Three changes and a failed flush together still give a single warning.
    EXPECT_EQ(warnings, 1u);
    store.Close();
    EXPECT_TRUE(ReadBytes(path_) == original);
}

// Another process holding the write lock: writes stay pending and readable, nothing waits for
// the lock, and they land once it is free.
TEST_F(PrefsStoreTest, LockedStoreKeepsWritesPendingUntilItIsFree) {
    PrefsStore store;
    ASSERT_TRUE(store.Open(path_));
    store.SetInt("CurStage", 3);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
    // IMMEDIATE takes the write lock right away; a plain BEGIN would take none until its first
    // statement.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    engine::log::Capture capture;
    store.BeginBatch();
    store.SetInt("CurStage", 4);
    store.SetInt("RealCurStage", 4);
    store.EndBatch();
    store.SetString("note", "kept");
    // Gives the store a chance to retry while the lock is still held. It must come back with the
    // changes still pending.
    store.Pump();
    // The two writes of the batch and the note. The earlier CurStage of 3 was written before the
    // lock and no longer counts.
    EXPECT_EQ(store.PendingCount(), 3u);
    EXPECT_EQ(store.GetInt("CurStage"), 4);
    EXPECT_EQ(store.GetString("note"), "kept");
    EXPECT_FALSE(store.Flush(std::chrono::milliseconds(0)));
    EXPECT_FALSE(store.PendingReason().empty());
    EXPECT_TRUE(capture.Contains(engine::log::Level::Warning, "kept in memory"));

    // Ends the empty transaction, which releases the lock.
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    EXPECT_TRUE(store.Flush(std::chrono::milliseconds(0)));
    EXPECT_EQ(store.PendingCount(), 0u);
    // A separate store knows nothing of the first one's memory, so these values must come from the
    // file.
    PrefsStore reader;
    ASSERT_TRUE(reader.Open(path_));
    EXPECT_EQ(reader.GetInt("CurStage"), 4);
    EXPECT_EQ(reader.GetInt("RealCurStage"), 4);
    EXPECT_EQ(reader.GetString("note"), "kept");
}

// A disk with no room left when the game starts: the store is still played from, its changes
// wait in memory and land once there is room again.
TEST_F(PrefsStoreTest, AFullDiskAtOpenPlaysFromTheStoreAndSavesOnceThereIsRoom) {
    {
        PrefsStore seed;
        ASSERT_TRUE(seed.Open(path_));
        seed.SetInt("CurStage", 5);
    }
    engine::log::Capture capture;
    // Set before the open, so that opening itself already meets the full disk.
    engine::prefs_probe::SetFreeSpace(0);
    PrefsStore store;
    ASSERT_TRUE(store.Open(path_));
    EXPECT_TRUE(capture.Contains(engine::log::Level::Warning, "cannot be opened for writing"));
    EXPECT_EQ(store.GetInt("CurStage"), 5) << "not played from the progress on disk";
    // This is the difference from a read-only store: the obstacle may pass, so saving still counts
    // as possible.
    EXPECT_TRUE(store.CanSave());
    store.SetInt("CurStage", 6);
    store.Pump();
    EXPECT_EQ(store.PendingCount(), 1u);
    EXPECT_EQ(store.GetInt("CurStage"), 6);
    EXPECT_FALSE(store.Flush(std::chrono::milliseconds(0)));
    EXPECT_NE(store.PendingReason().find("full"), std::string::npos) << store.PendingReason();

    engine::prefs_probe::SetFreeSpace(-1);
    // The same store object recovers without being opened again.
    EXPECT_TRUE(store.Flush(std::chrono::milliseconds(0)));
    store.Close();
    PrefsStore reader;
    ASSERT_TRUE(reader.Open(path_));
    EXPECT_EQ(reader.GetInt("CurStage"), 6);
}

// The disk fills during play. The log grows only while it holds frames not yet copied into the
// store; once they are, a write reuses its start and needs no room.
TEST_F(PrefsStoreTest, AWriteAFullDiskRefusesFitsOnceTheLogIsCheckpointed) {
    {
        PrefsStore seed;  // closing copies the rows into the store file: its pages exist
        ASSERT_TRUE(seed.Open(path_));
        // Makes rows for the keys the second store overwrites, so those writes need no new pages
        // in the store file.
        for (int i = 0; i < 20; ++i) seed.SetInt("key" + std::to_string(i), 0);
    }
    engine::prefs_probe::SetFreeSpace(std::numeric_limits<long long>::max());  // the layer from the open on
    PrefsStore store;
    ASSERT_TRUE(store.Open(path_));
    // Written without a batch, so each change is a commit of its own and the log fills up.
    for (int i = 0; i < 20; ++i) store.SetInt("key" + std::to_string(i), i);  // a log of 20 commits
    ASSERT_EQ(store.PendingCount(), 0u);
    engine::prefs_probe::SetFreeSpace(0);
    store.SetInt("CurStage", 7);
    EXPECT_EQ(store.PendingCount(), 1u) << "the log had room to grow";
    // There is still no free space at this point. Flush succeeds because the log's frames can be
    // copied into existing pages and its start used again.
    EXPECT_TRUE(store.Flush(std::chrono::milliseconds(0))) << store.PendingReason();
    engine::prefs_probe::SetFreeSpace(-1);
    store.Close();
    PrefsStore reader;
    ASSERT_TRUE(reader.Open(path_));
    EXPECT_EQ(reader.GetInt("CurStage"), 7);
    EXPECT_EQ(reader.GetInt("key19"), 19);
}

// What Finish reports is what the file holds: nothing is written after it.
TEST_F(PrefsStoreTest, FinishReportsWhatNeverReachedTheFileAndWritesNothingAfter) {
    {
        PrefsStore seed;
        ASSERT_TRUE(seed.Open(path_));
        seed.SetInt("CurStage", 5);
    }
    engine::prefs_probe::SetFreeSpace(0);
    PrefsStore store;
    ASSERT_TRUE(store.Open(path_));
    store.BeginBatch();
    store.SetInt("CurStage", 6);
    store.SetInt("RealCurStage", 6);
    store.EndBatch();
    std::string reason;
    // Returns how many changes were lost, here both writes of the batch, puts the cause into
    // reason and leaves the store closed.
    EXPECT_EQ(store.Finish(std::chrono::milliseconds(0), reason), 2u);
    EXPECT_NE(reason.find("full"), std::string::npos) << reason;
    EXPECT_FALSE(store.IsOpen());
    // Room is back before the second Finish and the Close, so a late write would now succeed. That
    // the file still holds 5 shows that none is attempted.
    engine::prefs_probe::SetFreeSpace(-1);
    EXPECT_EQ(store.Finish(std::chrono::milliseconds(0), reason), 0u);
    store.Close();
    PrefsStore reader;
    ASSERT_TRUE(reader.Open(path_));
    EXPECT_EQ(reader.GetInt("CurStage"), 5);
    EXPECT_FALSE(reader.HasKey("RealCurStage"));
}

TEST_F(PrefsStoreTest, ABatchCommitsAsOneTransaction) {
    PrefsStore store, reader;
    ASSERT_TRUE(store.Open(path_));
    // Reads through its own connection, so it sees a change only once it is committed.
    ASSERT_TRUE(reader.Open(path_));
    store.SetInt("CurStage", 5);
    store.SetInt("RealCurStage", 5);
    store.BeginBatch();
    store.SetInt("CurStage", 6);
    store.BeginBatch();  // nested: still one transaction
    store.SetInt("RealCurStage", 6);
    // Ends the inner batch only. The outer one is still open, so the reader must go on seeing 5.
    store.EndBatch();
    EXPECT_EQ(reader.GetInt("CurStage"), 5) << "nothing of a batch commits before its end";
    // The writing store already reads its own uncommitted value.
    EXPECT_EQ(store.GetInt("CurStage"), 6);
    store.EndBatch();
    EXPECT_EQ(reader.GetInt("CurStage"), 6);
    EXPECT_EQ(reader.GetInt("RealCurStage"), 6);
    // An extra end must not upset the nesting count: the next single write still has to commit at
    // once.
    store.EndBatch();  // unmatched: ignored
    store.SetInt("CurStage", 7);
    EXPECT_EQ(reader.GetInt("CurStage"), 7);
}

// A higher version means progress this code cannot read but a newer one can, so the file is
// neither moved aside nor replaced, unlike the version 0 case among the broken files.
TEST_F(PrefsStoreTest, NewerStoreIsRefusedAndLeftUntouched) {
    MakeForeignDatabase(path_, "CREATE TABLE prefs(name TEXT PRIMARY KEY, kind INT, value, extra);"
                                       "INSERT INTO prefs VALUES('CurStage', 0, 9, 1);"
                                       "PRAGMA application_id=1398030928; PRAGMA user_version=2;");
    const std::string original = ReadBytes(path_);
    PrefsStore store;
    engine::log::Capture capture;
    EXPECT_FALSE(store.Open(path_));
    EXPECT_TRUE(capture.Contains(engine::log::Level::Error, "newer version"));
    EXPECT_TRUE(capture.Contains(engine::log::Level::Error, "store version 2"));
    EXPECT_TRUE(AsideFiles().empty());
    EXPECT_TRUE(ReadBytes(path_) == original);
}

TEST_F(PrefsStoreTest, BadRowsAreDroppedWithAWarningAndTheRestKept) {
    {
        PrefsStore store;
        ASSERT_TRUE(store.Open(path_));
        store.SetInt("CurStage", 5);
        store.SetString("PREF_IDCU", "id");
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "PRAGMA ignore_check_constraints=1;"
                           "INSERT INTO prefs VALUES('kind nine', 9, 1);"
                           "INSERT INTO prefs VALUES('int as text', 0, 'twelve');"
                           "INSERT INTO prefs VALUES('int past 32 bits', 0, 1099511627776);"
                           "INSERT INTO prefs VALUES('text as int', 2, 4);"
                           "INSERT INTO prefs VALUES('float as text', 1, 'x');"
                           "INSERT INTO prefs VALUES(x'41', 0, 1);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);

    PrefsStore store;
    engine::log::Capture capture;
    ASSERT_TRUE(store.Open(path_));
    // Bad rows alone do not make the file a broken one.
    EXPECT_TRUE(AsideFiles().empty());
    for (const char* key : {"kind nine", "int as text", "int past 32 bits", "text as int", "float as text"}) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(capture.Contains(engine::log::Level::Warning, std::string("\"") + key + "\""));
        EXPECT_FALSE(store.HasKey(key));
        EXPECT_EQ(store.GetInt(key, -1), -1);
    }
    EXPECT_EQ(store.GetInt("CurStage"), 5);
    EXPECT_EQ(store.GetString("PREF_IDCU"), "id");
    // Also covers the row with the blob name, which the loop above does not look up.
    EXPECT_EQ(store.All().size(), 2u);
    store.Close();

    // Dropped for good: the next start is quiet.
    engine::log::Capture again;
    PrefsStore reopened;
    ASSERT_TRUE(reopened.Open(path_));
    EXPECT_FALSE(again.Contains(engine::log::Level::Warning, "bad row"));
}

}  // namespace
