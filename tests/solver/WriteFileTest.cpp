// The plan's file is written whole or not at all: never onto the game's own files, a folder or a
// device, and a write that fails says so and leaves what was there.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "SolverCommand.h"

namespace {

namespace fs = std::filesystem;

// Runs WriteFileSafely on real files and reads them back to see what it left behind. One test
// covers targets it must turn down, the other the replacement of an existing plan. Each starts by
// emptying its own folder, so leftovers from an earlier run cannot affect the result. Read gives
// an empty string for a file it cannot open, so a deleted file also fails the comparison with its
// old text.
std::string Read(const fs::path& p) {
    std::ifstream in(p);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(WriteFileSafely, RefusesOrFailsWithoutHarm) {
    const fs::path dir = fs::path(SOLVER_WORK_DIR) / "write";
    fs::remove_all(dir);
    fs::create_directories(dir / "folder");
    const std::string store = (dir / "prefs.db").string();
    const std::vector<std::string> own{store, store + "-journal", store + "-wal", store + "-shm",
                                       (dir / "stepback.log").string()};
    // The files need content beforehand, or a truncated one would look the same as an untouched
    // one.
    for (const std::string& f : own) std::ofstream(f) << "keep";
    struct Case { std::string target; const char* says; };
    // The path through "." names the same prefs.db in other words, so comparing the strings alone
    // would let it pass. A missing parent folder is an error and must not be created.
    const Case cases[] = {
        {store, "refusing"},
        {store + "-journal", "refusing"},
        {store + "-wal", "refusing"},
        {store + "-shm", "refusing"},
        {(dir / "stepback.log").string(), "refusing"},
        {(dir / "." / "prefs.db").string(), "refusing"},
        {(dir / "folder").string(), "not a regular file"},
        {(dir / "missing" / "plan.json").string(), "cannot write"},
        {"/dev/full", "not a regular file"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(solver::WriteFileSafely(c.target, "{}\n", own, error)) << c.target;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.target << ": " << error;
    }
    for (const std::string& f : own) EXPECT_EQ(Read(f), "keep") << f;
    EXPECT_TRUE(fs::is_directory(dir / "folder"));
    EXPECT_FALSE(fs::exists(dir / "missing"));
    struct stat st {};
    ASSERT_EQ(::stat("/dev/full", &st), 0);
    // Renaming a finished file onto the device would have turned it into a regular file.
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    // Nothing half-written is left beside the targets.
    for (const auto& e : fs::directory_iterator(dir)) EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
}

TEST(WriteFileSafely, ReplacesAPlanWhole) {
    const fs::path dir = fs::path(SOLVER_WORK_DIR) / "replace";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path plan = dir / "plan.json";
    // The old text has 48 characters and the new one 13, so writing in place without truncating
    // would leave a tail.
    std::ofstream(plan) << "an older, longer plan that must not show through";
    std::string error;
    // The list of protected files is empty here, so no name is refused.
    ASSERT_TRUE(solver::WriteFileSafely(plan.string(), "{\"plan\": []}\n", {}, error)) << error;
    EXPECT_EQ(Read(plan), "{\"plan\": []}\n");
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++files;
    // The folder was emptied first, so the plan must be its only entry.
    EXPECT_EQ(files, 1u) << "a temporary file was left behind";
}

}  // namespace
