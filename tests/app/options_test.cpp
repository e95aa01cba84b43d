/*
 * Checks the command line parser by handing ParseOptions ready argument lists and reading either
 * the options it returns or the message it leaves in `err`. A refused list gives no options, so
 * the tests look at the result first and then at its values or the message. Accepted lists cover
 * explicit values, defaults and the rule that a headless run must have an end. The last test
 * passes the parsed options on to StepsByFixedDt, which tells whether a run advances by a constant
 * step.
 */
#include <gtest/gtest.h>

#include "Options.h"

using app::ParseOptions;

TEST(OptionsTest, ReadsEveryOption) {
    std::string err;
    auto o = ParseOptions({"--headless", "--scene", "InGameScene (v3.0)", "--data-dir", "/tmp/x", "--seed", "42",
                           "--dt", "0.02", "--frames", "300", "--input", "in.json", "--dump", "out.json",
                           "--stage", "7", "--screenshot", "s.png", "--services", "svc.json", "--events",
                           "--window-size", "1080x2340"},
                          err);
    ASSERT_TRUE(o) << err;
    EXPECT_TRUE(o->headless);
    EXPECT_EQ(o->scene, "InGameScene (v3.0)");
    EXPECT_EQ(o->dataDir, "/tmp/x");
    EXPECT_EQ(o->seed, 42u);
    EXPECT_DOUBLE_EQ(o->dt, 0.02);
    EXPECT_EQ(o->frames, 300);
    EXPECT_EQ(o->inputFile, "in.json");
    EXPECT_EQ(o->dumpFile, "out.json");
    EXPECT_EQ(o->stage, 7);
    EXPECT_EQ(o->screenshotFile, "s.png");
    EXPECT_EQ(o->servicesFile, "svc.json");
    EXPECT_TRUE(o->events);
    EXPECT_EQ(o->windowWidth, 1080);
    EXPECT_EQ(o->windowHeight, 2340);
}

TEST(OptionsTest, RejectsBadArgumentsWithALineNamingThem) {
    struct Case { std::vector<std::string> args; const char* fragment; };
    // Several rows tell similar mistakes apart. "--headless" after --scene counts as a missing
    // value, but "-3" after --frames is taken as a value and then refused. "12x" must not be read
    // as 12. The seed 99999999999 is above 4294967295, the largest 32-bit unsigned number.
    const Case cases[] = {
        {{"--frames"}, "--frames needs a value"},
        {{"--frames", "-3"}, "--frames expects"},
        {{"--frames", "12x"}, "--frames expects"},
        {{"--dt", "0"}, "--dt expects"},
        {{"--dt", "nan"}, "--dt expects"},
        {{"--seed", "99999999999"}, "--seed expects"},
        {{"--stage", "0"}, "--stage expects"},
        {{"--scene", "--headless"}, "--scene needs a value"},
        {{"--bogus"}, "unknown option \"--bogus\""},
        {{"--screenshot", "a.png"}, "--screenshot needs --frames"},
        {{"--dt", "1e-300"}, "--dt expects seconds from 0.0001"},
        {{"--dt", "0.00005"}, "--dt expects"},
        {{"--data-dir", ""}, "--data-dir needs a value, got \"\""},
        {{"--input", ""}, "--input needs a value"},
        {{"--services"}, "--services needs a value"},
        {{"--headless"}, "--headless needs --frames"},
        {{"--headless", "--input", "in.json"}, "--headless needs --frames"},
        {{"--solve", "0"}, "--solve expects a stage slot"},
        {{"--solve", "3", "--budget", "0"}, "--budget expects seconds above 0"},
        {{"--solve", "3", "--threads", "0"}, "--threads expects"},
        {{"--solve", "3", "--depth", "21"}, "--depth expects"},
        {{"--check"}, "need --solve N"},
        {{"--window-size", "1080"}, "--window-size expects WIDTHxHEIGHT"},
        {{"--window-size", "0x960"}, "--window-size expects"},
        {{"--window-size", "540x-960"}, "--window-size expects"},
        {{"--window-size", "540x960x2"}, "--window-size expects"},
        {{"--window-size", "20000x960"}, "--window-size expects"},
        {{"--write-plan", "p.json"}, "need --solve N"},
    };
    for (const Case& c : cases) {
        // `err` is new for each row, so a message from an earlier row cannot match. Printing
        // args[0] below needs at least one argument in every row.
        std::string err;
        EXPECT_FALSE(ParseOptions(c.args, err)) << c.args[0];
        EXPECT_NE(err.find(c.fragment), std::string::npos) << err;
    }
}

TEST(OptionsTest, HeadlessChecksAndReplaysEndByThemselves) {
    std::string err;
    // Without --frames, a headless run is accepted when its task ends by itself, as validating,
    // replaying solutions and solving do.
    EXPECT_TRUE(ParseOptions({"--headless", "--validate"}, err)) << err;
    EXPECT_TRUE(ParseOptions({"--headless", "--play-solutions"}, err)) << err;
    auto solve = ParseOptions({"--headless", "--solve", "4", "--check", "--budget", "2.5", "--threads", "2"}, err);
    ASSERT_TRUE(solve) << err;
    EXPECT_EQ(solve->solve, 4);
    EXPECT_TRUE(solve->solveCheck);
    EXPECT_DOUBLE_EQ(solve->solveBudget, 2.5);
    EXPECT_EQ(solve->solveThreads, 2);
    EXPECT_EQ(solve->minWindow, 18);
    // 0 counts as a given frame count. It differs from -1, the value when --frames is absent, so a
    // check for "above 0" would wrongly refuse this run.
    EXPECT_TRUE(ParseOptions({"--headless", "--frames", "0"}, err)) << err;
    // The lower limit itself is allowed; 0.00005, half of it, is refused in the table above.
    auto o = ParseOptions({"--dt", "0.0001"}, err);
    ASSERT_TRUE(o) << err;
    EXPECT_DOUBLE_EQ(o->dt, 0.0001);
}

TEST(OptionsTest, DefaultsAreAWindowedRunUntilQuit) {
    std::string err;
    auto o = ParseOptions({}, err);
    ASSERT_TRUE(o);
    EXPECT_FALSE(o->headless);
    EXPECT_EQ(o->frames, -1);
    EXPECT_DOUBLE_EQ(o->dt, 1.0 / 60.0);
}

TEST(OptionsTest, WhichRunsStepByTheFixedFrameTime) {
    struct Case {
        std::vector<std::string> args;
        bool fixed;
    };
    // Any one of --headless, --fixed-dt and --input is enough for fixed steps; --fullscreen
    // changes nothing.
    const Case cases[] = {
        {{}, false},                                   // a player's windowed run follows real time
        {{"--fullscreen"}, false},
        {{"--headless", "--frames", "10"}, true},
        {{"--fixed-dt"}, true},
        {{"--input", "in.json"}, true},                // a windowed replay
        {{"--input", "in.json", "--dt", "0.02"}, true},
    };
    for (const Case& c : cases) {
        std::string err;
        auto o = ParseOptions(c.args, err);
        ASSERT_TRUE(o) << err;
        // The first row has no arguments, so args[0] may be read only after the check for an empty
        // list.
        EXPECT_EQ(app::StepsByFixedDt(*o), c.fixed) << (c.args.empty() ? "(no options)" : c.args[0]);
    }
}
