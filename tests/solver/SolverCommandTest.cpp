// The solver's command line on hostile input: a script of the wrong shape, plan targets it must
// not or cannot write, and budgets beyond the clock.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Outcome {
    int status = -1;  // exit status; -1 when killed by a signal
    std::string out;
};

// Runs the solver with its report in a file of `dir` (each test has its own: ctest runs them at once).
Outcome Solver(const fs::path& dir, const std::string& args, const char* bin = SOLVER_BIN) {
    static int n = 0;
    const fs::path out = dir / ("out" + std::to_string(++n) + ".txt");
    const std::string cmd = "STEPBACK_ASSETS=\"" STAGE_ASSET_DIR "\" SDL_AUDIODRIVER=dummy \"" + std::string(bin) + "\" " +
                            args + " > \"" + out.string() + "\" 2>&1";
    const int raw = std::system(cmd.c_str());
    std::ifstream in(out);
    Outcome r;
    r.out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
}

std::string Read(const fs::path& p) {
    std::ifstream in(p);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class SolverCommand : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(SOLVER_WORK_DIR);
        data = fs::path(SOLVER_WORK_DIR) / ("data-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(data);
        fs::create_directories(data);
    }
    std::string DataArg() const { return " --data-dir \"" + data.string() + "\""; }
    Outcome Solver(const std::string& args, const char* bin = SOLVER_BIN) const { return ::Solver(data, args, bin); }
    fs::path data;
};

TEST_F(SolverCommand, ABadlyTypedScriptToTuneIsRefusedClearly) {
    struct Case { const char* name; const char* text; const char* says; };
    const Case cases[] = {
        {"not-json", "{ nope", "FAIL"},
        {"list", "[1, 2]", "expected an object"},
        {"events-number", R"({"events": 5})", "\"events\""},
        {"frame-text", R"({"events": [{"frame": "x", "type": "down", "x": 0.5, "y": 0.6}]})", "\"events\"[0]"},
        {"position-text", R"({"events": [{"frame": 3, "type": "move", "x": "a", "y": 0.6}]})", "\"events\"[0]"},
        {"plan-text", R"({"plan": "up"})", "\"plan\""},
        {"hold-text", R"({"plan": [{"dir": 2, "hold": "5"}]})", "\"plan\"[0]"},
        {"no-moves", R"({"events": []})", "no moves"},
    };
    for (const Case& c : cases) {
        const fs::path script = data / (std::string(c.name) + ".json");
        std::ofstream(script) << c.text;
        for (const char* bin : {SOLVER_BIN, STEPBACK_BIN}) {
            const Outcome r = Solver("--solve 3 --tune \"" + script.string() + "\"" + DataArg(), bin);
            EXPECT_EQ(r.status, 1) << c.name << " (" << bin << "):\n" << r.out;
            EXPECT_NE(r.out.find(c.says), std::string::npos) << c.name << ":\n" << r.out;
            EXPECT_EQ(r.out.find("terminate"), std::string::npos) << c.name << ":\n" << r.out;
        }
    }
}

TEST_F(SolverCommand, ThePlanIsNeverWrittenOverTheGamesOwnFiles) {
    const std::string seed = std::string(STAGE_ASSET_DIR) + "/stages/solutions/stage03.json";
    for (const char* own : {"prefs.db", "prefs.db-journal", "prefs.db-wal", "prefs.db-shm", "stepback.log"}) {
        const fs::path target = data / own;
        std::ofstream(target, std::ios::app) << "";
        const std::string before = Read(target);
        const Outcome r = Solver("--solve 3 --tune \"" + seed + "\" --write-plan \"" + target.string() + "\"" + DataArg());
        EXPECT_EQ(r.status, 2) << own << ":\n" << r.out;
        EXPECT_NE(r.out.find("refusing to write"), std::string::npos) << own << ":\n" << r.out;
        EXPECT_EQ(Read(target), before) << own;
    }
}

TEST_F(SolverCommand, AFailedWriteOfThePlanIsAFailure) {
    const std::string seed = std::string(STAGE_ASSET_DIR) + "/stages/solutions/stage03.json";
    fs::create_directories(data / "folder");
    struct Case { std::string target; int status; const char* says; };
    const Case cases[] = {
        {"/dev/full", 1, "the plan was not written"},
        {(data / "folder").string(), 1, "the plan was not written"},
        {(data / "plan.json").string(), 0, "wrote "},
    };
    for (const Case& c : cases) {
        const Outcome r = Solver("--solve 3 --tune \"" + seed + "\" --write-plan \"" + c.target + "\"" + DataArg());
        EXPECT_EQ(r.status, c.status) << c.target << ":\n" << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.target << ":\n" << r.out;
    }
    struct stat st {};
    ASSERT_EQ(::stat("/dev/full", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    EXPECT_TRUE(fs::is_directory(data / "folder"));
    const std::string written = Read(data / "plan.json");
    EXPECT_NE(written.find("\"plan\""), std::string::npos) << written;
    EXPECT_NE(written.find("\"events\""), std::string::npos) << written;
}

TEST_F(SolverCommand, ABudgetBeyondTheClockIsNoBudget) {
    struct Case { const char* budget; int status; const char* says; };
    // Stage 3 needs two moves: a search of one move explores everything and finds no clear.
    const Case cases[] = {
        {"1e10", 1, "no clearing plan found"},
        {"1e300", 1, "no clearing plan found"},
        {"inf", 2, "--budget expects seconds above 0"},
        {"-5", 2, "--budget expects seconds above 0"},
    };
    for (const Case& c : cases) {
        const Outcome r = Solver(std::string("--solve 3 --depth 1 --threads 2 --budget ") + c.budget + DataArg());
        EXPECT_EQ(r.status, c.status) << c.budget << ":\n" << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.budget << ":\n" << r.out;
        if (c.status == 1) {
            // Every one-move plan was played, none skipped for a deadline already past.
            EXPECT_TRUE(std::regex_search(r.out, std::regex("rewind-free: depth 1, [1-9][0-9]* plays, [0-9]+ new states\n")))
                << c.budget << ":\n" << r.out;
            EXPECT_EQ(r.out.find("budget reached"), std::string::npos) << c.budget << ":\n" << r.out;
        }
    }
}

// The solver plays stages for itself, not as a player: its plays log no app events, send no
// access report and keep no remote settings, so the data directory stays as it was. Stage 1's
// entry is a "try" of the player's event log when the services run.
TEST_F(SolverCommand, ItsPlaysLeaveTheDataDirectoryAlone) {
    const fs::path own = data / "own";
    fs::create_directories(own);
    const Outcome r = Solver("--solve 1 --depth 1 --threads 1 --budget 30 --data-dir \"" + own.string() + "\"");
    ASSERT_TRUE(std::regex_search(r.out, std::regex("depth 1, [1-9][0-9]* plays"))) << r.out;
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(own)) left.push_back(e.path().filename().string());
    EXPECT_TRUE(left.empty()) << "left in the data directory: " << (left.empty() ? "" : left.front()) << "\n" << r.out;
}

}  // namespace

namespace {

// The time limit decides nothing about what the proof covers: a proof it cuts short fails.
TEST_F(SolverCommand, AProofCutShortByItsTimeLimitFails) {
    const Outcome r = Solver("--solve 3 --check --threads 2 --presses 3 --hold-step 1 --budget 2" + DataArg());
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("FAIL: the proof did not finish: the time limit was reached"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("proven fewest"), std::string::npos) << r.out;
}

}  // namespace
