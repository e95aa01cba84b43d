// The saved progress against what players and their machines do to it: a second game started on
// the same data directory, and a disk that is full when the game starts.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ReadFile.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {


std::string Quoted(const fs::path& p) { return "\"" + p.string() + "\""; }

struct RunResult {
    int status = -1;
    std::string output;
};

// One headless run on the data directory `data`, to the end; `env` goes before the command.
RunResult RunGame(const fs::path& data, const std::string& args, const fs::path& out, const std::string& env = {}) {
    const std::string cmd = env + "\"" + STEPBACK_BIN + "\" --headless --data-dir " + Quoted(data) + " " + args +
                            " > " + Quoted(out) + " 2>&1";
    const int rc = std::system(cmd.c_str());
    return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, ReadFile(out)};
}

// A headless run left going in the background; killed when the object goes.
class Background {
public:
    Background(const fs::path& data, const std::string& args, const fs::path& out) {
        const std::string cmd = std::string("exec \"") + STEPBACK_BIN + "\" --headless --data-dir " + Quoted(data) +
                                " " + args + " > " + Quoted(out) + " 2>&1";
        pid_ = ::fork();
        if (pid_ == 0) {
            ::execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    ~Background() { Kill(); }
    bool Running() const { return pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0; }
    void Kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
};

// The whole-number keys the store file holds ("" when absent or unreadable).
std::optional<int> StoredInt(const fs::path& store, const char* key) {
    sqlite3* db = nullptr;
    std::optional<int> value;
    if (sqlite3_open_v2(store.string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 2000);
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE name = ?1 AND kind = 0", -1, &stmt, nullptr) ==
            SQLITE_OK) {
            sqlite3_bind_text(stmt, 1, key, -1, SQLITE_STATIC);
            if (sqlite3_step(stmt) == SQLITE_ROW) value = sqlite3_column_int(stmt, 0);
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return value;
}

// True when some process holds the data directory's instance lock.
bool DirectoryLocked(const fs::path& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool busy = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return busy;
}

template <typename Pred>
bool WaitFor(Pred pred, std::chrono::seconds limit = std::chrono::seconds(120)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

int StageInDump(const fs::path& dump) {
    const json d = json::parse(ReadFile(dump), nullptr, false);
    if (d.is_discarded()) return -1;
    for (const json& o : d["objects"])
        for (const json& c : o["components"])
            if (c["$type"] == "InGameManager") return c["m_stageNum"].get<int>();
    return -1;
}

}  // namespace

TEST(InstanceLockTest, ASecondGameOnTheSameDataDirectoryIsRefusedAndTheFirstOnesProgressStands) {
    const fs::path work = FreshDir("instance_lock");
    const fs::path data = work / "data";
    const fs::path store = data / "prefs.db";
    fs::create_directories(data);
    {
        // The first game plays stage 20 (and would go on for many minutes).
        Background first(data, "--stage 20 --frames 10000000", work / "first.txt");
        ASSERT_TRUE(WaitFor([&] { return StoredInt(store, "RealCurStage") == 20; })) << ReadFile(work / "first.txt");
        EXPECT_TRUE(DirectoryLocked(data));

        const RunResult second = RunGame(data, "--stage 25 --frames 30", work / "second.txt");
        EXPECT_EQ(second.status, 2) << second.output;
        EXPECT_EQ(Count(second.output, "another stepback is already running on the data directory " + data.string()),
                  1)
            << second.output;
        EXPECT_EQ(StoredInt(store, "CurStage"), 20) << "the second game wrote its stage";
        EXPECT_EQ(StoredInt(store, "RealCurStage"), 20) << "the second game wrote its stage";

        // Another data directory is another player: it runs alongside.
        const RunResult elsewhere = RunGame(work / "other", "--stage 25 --frames 30", work / "elsewhere.txt");
        EXPECT_EQ(elsewhere.status, 0) << elsewhere.output;
        EXPECT_EQ(StoredInt(work / "other" / "prefs.db", "CurStage"), 25);

        ASSERT_TRUE(first.Running()) << "the first game ended early:\n" << ReadFile(work / "first.txt");
        first.Kill();  // as a crash would end it
    }
    // The killed game left no lock behind: the next start plays and saves.
    EXPECT_FALSE(DirectoryLocked(data));
    const RunResult next = RunGame(data, "--stage 25 --frames 30", work / "next.txt");
    EXPECT_EQ(next.status, 0) << next.output;
    EXPECT_EQ(StoredInt(store, "CurStage"), 25);
    EXPECT_EQ(StoredInt(store, "RealCurStage"), 25);
}

namespace {

// A disk the test can fill: a small tmpfs of its own, or, where mounting is not allowed (or
// asked for), the store's file layer told how much room is left.
class SmallDisk {
public:
    SmallDisk(const fs::path& at, bool real) : at_(at) {
        fs::create_directories(at_);
        if (!real) return;
        if (::mount("tmpfs", at_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=512k") == 0) mounted_ = true;
        else error_ = std::strerror(errno);
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
    }
    bool real() const { return mounted_; }
    const std::string& error() const { return error_; }
    // What a run on this disk needs in its environment.
    const std::string& env() const { return env_; }

    // Fills the disk until `freeBytes` are left.
    bool LeaveFree(std::uintmax_t freeBytes) {
        Empty();
        if (!mounted_) {
            env_ = "STEPBACK_STORE_FREE_BYTES=" + std::to_string(freeBytes) + " ";
            return true;
        }
        struct statvfs st{};
        if (::statvfs(at_.c_str(), &st) != 0) return false;
        const std::uintmax_t avail = std::uintmax_t(st.f_bavail) * st.f_frsize;
        if (avail < freeBytes) return false;
        std::ofstream fill(at_ / "filler", std::ios::binary);
        const std::vector<char> zeros(4096, 0);
        for (std::uintmax_t left = avail - freeBytes; left > 0;) {
            const std::size_t n = std::size_t(std::min<std::uintmax_t>(left, zeros.size()));
            fill.write(zeros.data(), std::streamsize(n));
            left -= n;
        }
        fill.close();
        return bool(fill);
    }
    void Empty() {
        fs::remove(at_ / "filler");
        env_.clear();
    }

private:
    fs::path at_;
    bool mounted_ = false;
    std::string error_;
    std::string env_;
};

}  // namespace

class FullDiskTest : public ::testing::TestWithParam<bool> {};

TEST_P(FullDiskTest, TheGamePlaysFromTheStoreOnAFullDiskAndTheQuitReportMatchesTheDisk) {
    const bool real = GetParam();
    const std::string name = real ? "full_disk_tmpfs" : "full_disk_layer";
    ::umount2((fs::path(TEST_WORK_DIR) / name / "disk").c_str(), MNT_DETACH);  // one a crashed run left
    const fs::path work = FreshDir(name);
    SmallDisk disk(work / "disk", real);
    if (real && !disk.real()) GTEST_SKIP() << "cannot mount a tmpfs here (" << disk.error() << ")";
    const fs::path data = work / "disk" / "data";
    const fs::path store = data / "prefs.db";

    auto seedStage5 = [&] {
        disk.Empty();
        fs::remove_all(data);
        fs::create_directories(data);
        const RunResult seed = RunGame(data, "--stage 5 --frames 5", work / "seed.txt");
        return seed.status == 0 && StoredInt(store, "CurStage") == 5;
    };

    {
        SCOPED_TRACE("no space at all");
        ASSERT_TRUE(seedStage5());
        ASSERT_TRUE(disk.LeaveFree(0));
        const RunResult r = RunGame(data, "--scene \"InGameScene (v3.0)\" --frames 60 --dump " + Quoted(work / "dump.json"),
                                work / "full.txt", disk.env());
        disk.Empty();
        EXPECT_EQ(StageInDump(work / "dump.json"), 5) << "not played from the progress on disk\n" << r.output;
        EXPECT_EQ(r.status, 1) << r.output;
        EXPECT_EQ(Count(r.output, "progress not saved"), 1) << r.output;
        EXPECT_EQ(StoredInt(store, "CurStage"), 5);
    }

    // However little room is left, what the run says at quit is what the disk holds.
    for (const int freeKb : {0, 16, 32, 40, 44, 48, 52, 56, 64, 128}) {
        SCOPED_TRACE(std::to_string(freeKb) + " KB free");
        ASSERT_TRUE(seedStage5());
        ASSERT_TRUE(disk.LeaveFree(std::uintmax_t(freeKb) * 1024));
        const RunResult r =
            RunGame(data, "--stage 6 --frames 60 --dump " + Quoted(work / "dump.json"), work / "run.txt", disk.env());
        disk.Empty();
        EXPECT_EQ(StageInDump(work / "dump.json"), 6) << r.output;
        const std::size_t notSaved = r.output.find("progress not saved");
        EXPECT_LE(Count(r.output, "progress not saved"), 1) << r.output;
        if (notSaved != std::string::npos) {
            EXPECT_EQ(r.status, 1) << r.output;
            EXPECT_EQ(r.output.find("pending changes saved", notSaved), std::string::npos)
                << "saved after saying it was not\n" << r.output;
            EXPECT_EQ(StoredInt(store, "CurStage"), 5) << r.output;
        } else {
            EXPECT_EQ(r.status, 0) << r.output;
            EXPECT_EQ(StoredInt(store, "CurStage"), 6) << "said nothing, yet the stage is not on disk\n" << r.output;
            EXPECT_EQ(StoredInt(store, "RealCurStage"), 6) << r.output;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Disks, FullDiskTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Tmpfs" : "StoreLayer"; });
