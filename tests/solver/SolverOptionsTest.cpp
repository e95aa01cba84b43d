// The solver's options: the proof's space is read as given or refused with the option named.
#include <gtest/gtest.h>

#include "Options.h"

namespace {

// Feeds argument lists to ParseOptions and looks at what comes back, without running the solver. A
// refused list gives an empty result and a message naming the option; an accepted one gives the
// options to read. The last test compares the default time limits with and without a proof.
TEST(SolverOptions, BadSpacesAreRefused) {
    struct Case { std::vector<std::string> args; const char* says; };
    // Numbers just outside a range, empty items in the waits list and budgets that are not finite
    // are all refused. The two expectation flags are refused for lacking --check, not for their
    // own form.
    const Case cases[] = {
        {{"--solve", "3", "--check", "--presses", "0"}, "--presses expects"},
        {{"--solve", "3", "--check", "--presses", "9"}, "--presses expects"},
        {{"--solve", "3", "--check", "--turns", "4"}, "--turns expects"},
        {{"--solve", "3", "--check", "--hold-step", "0"}, "--hold-step expects"},
        {{"--solve", "3", "--check", "--waits", "30,,60"}, "--waits expects"},
        {{"--solve", "3", "--check", "--waits", "0"}, "--waits expects"},
        {{"--solve", "3", "--check", "--waits", "30,"}, "--waits expects"},
        {{"--solve", "3", "--check", "--min-reaimed-window", "-1"}, "--min-reaimed-window expects"},
        {{"--solve", "3", "--expect-bypass"}, "need --check"},
        {{"--solve", "3", "--expect-short-window"}, "need --check"},
        {{"--solve", "3", "--budget", "inf"}, "--budget expects"},
        {{"--solve", "3", "--budget", "nan"}, "--budget expects"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(app::ParseOptions(c.args, error)) << c.args.back();
        // Matches only the start of the message, so the wording of the accepted range can change
        // freely.
        EXPECT_NE(error.find(c.says), std::string::npos) << c.args.back() << ": " << error;
    }
}

TEST(SolverOptions, ASpaceIsReadAsGiven) {
    std::string error;
    // The budget 1e10 is huge but finite, so it is kept as given, unlike inf above.
    auto o = app::ParseOptions({"--solve", "7", "--check", "--presses", "3", "--turns", "1", "--hold-step", "4",
                                "--waits", "30,90", "--expect-bypass", "--budget", "1e10"},
                               error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->provePresses, 3);
    EXPECT_EQ(o->proveTurns, 1);
    EXPECT_EQ(o->proveHoldStep, 4);
    EXPECT_EQ(o->proveWaits, (std::vector<int>{30, 90}));
    EXPECT_TRUE(o->expectBypass);
    // A flag that was not passed must stay off, even with its sibling set.
    EXPECT_FALSE(o->expectShortWindow);
    EXPECT_DOUBLE_EQ(o->solveBudget, 1e10);
}

TEST(SolverOptions, AProofWithoutABudgetGetsItsOwnLimit) {
    std::string error;
    // Both calls differ only in --check, so a different budget can come from nothing else.
    auto check = app::ParseOptions({"--solve", "7", "--check"}, error);
    ASSERT_TRUE(check) << error;
    auto search = app::ParseOptions({"--solve", "7"}, error);
    ASSERT_TRUE(search) << error;
    // The plan search's 30 seconds would fail nearly every proof unfinished.
    EXPECT_GT(check->solveBudget, search->solveBudget);
    EXPECT_DOUBLE_EQ(check->solveBudget, 900.0);
}

}  // namespace
