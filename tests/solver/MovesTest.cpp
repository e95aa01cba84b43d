// Plans in their written forms: a plan read back is the plan written, a script's presses become
// the moves that made them, and a bad move or event is named rather than taken.
#include <gtest/gtest.h>

#include "Moves.h"

namespace {

using solver::Json;
using solver::Move;
using solver::Plan;

// Checks the conversions between a plan's moves and their two written forms, the plan JSON and the
// pointer script. Good input must give exactly the expected moves, while bad input must return
// false with a message in the error string. The conversions are called directly, with no stage
// being played.
TEST(Plans, ReadBackAsWritten) {
    // The last move sits on the limits: the shortest hold, 1, with a turn at 0, the only frame
    // before its end, towards 15, the highest direction.
    const Plan plan{{3, 45}, {-1, 30}, {12, 90, 20, 4}, {0, 1, 0, 15}};
    Plan back;
    std::string error;
    ASSERT_TRUE(solver::PlanFromJson(solver::PlanToJson(plan), back, error)) << error;
    EXPECT_EQ(back, plan);
}

TEST(Plans, BadMovesAreNamed) {
    struct Case { const char* json; const char* where; };
    // Direction 16 is one past the last, 99999999999 does not fit a 32-bit int, and a turn at 10
    // in a hold of 10 comes too late, as it must fall before the end. The case with a good first
    // move checks that the index names the bad one.
    const Case cases[] = {
        {R"({"dir": 1})", "expected a list"},
        {R"([{"dir": 16, "hold": 5}])", "\"plan\"[0]"},
        {R"([{"dir": 2, "hold": 5}, {"dir": 2, "hold": 0}])", "\"plan\"[1]"},
        {R"([{"dir": "2", "hold": 5}])", "\"plan\"[0]"},
        {R"([{"dir": 2, "hold": 5.5}])", "\"plan\"[0]"},
        {R"([{"wait": -3}])", "\"plan\"[0]"},
        {R"([{"dir": 2, "hold": 99999999999}])", "\"plan\"[0]"},
        {R"([{"dir": 2, "hold": 10, "turn": {"at": 10, "dir": 3}}])", "\"turn\""},
        {R"([{"dir": 2, "hold": 10, "turn": {"at": 4, "dir": -1}}])", "\"turn\""},
        {R"([{"dir": 2, "hold": 10, "turn": 4}])", "\"turn\""},
    };
    for (const Case& c : cases) {
        Plan plan;
        std::string error;
        EXPECT_FALSE(solver::PlanFromJson(Json::parse(c.json), plan, error)) << c.json;
        EXPECT_NE(error.find(c.where), std::string::npos) << c.json << ": " << error;
    }
}

TEST(Plans, ScriptPressesBecomeMoves) {
    // A tap on a button (no push), a plain walk up, a walk right that turns down on the way.
    const Json script = Json::parse(R"({"events": [
        {"frame": 10, "type": "down", "x": 0.5, "y": 0.745}, {"frame": 12, "type": "up"},
        {"frame": 20, "type": "down", "x": 0.5, "y": 0.6}, {"frame": 22, "type": "move", "x": 0.5, "y": 0.5323},
        {"frame": 70, "type": "up"},
        {"frame": 90, "type": "down", "x": 0.5, "y": 0.6}, {"frame": 92, "type": "move", "x": 0.6204, "y": 0.6},
        {"frame": 92, "type": "move", "x": 0.6204, "y": 0.6}, {"frame": 110, "type": "move", "x": 0.5, "y": 0.6677},
        {"frame": 180, "type": "up"}]})");
    Plan plan;
    std::string error;
    ASSERT_TRUE(solver::MovesOfScript(script, plan, error)) << error;
    // Holds count from the push, not from the press: 70 - 22 = 48 and 180 - 92 = 88, with the turn
    // at 110 - 92 = 18. Screen y grows downwards, so up is 0, right 4 and down 8. The tap, the
    // repeated event on frame 92 and the gap between the presses add no move.
    const Plan expected{{0, 48}, {4, 88, 18, 8}};
    EXPECT_EQ(plan, expected) << solver::PlanText(plan);
}

TEST(Plans, BadScriptsAreNamed) {
    // The last script has the right shape, but its push and release share frame 9, which leaves a
    // hold of 0 frames.
    const char* cases[] = {
        R"([1, 2])",
        R"({"events": 5})",
        R"({"events": [{"frame": "x", "type": "down", "x": 0.5, "y": 0.5}]})",
        R"({"events": [{"frame": 1, "type": "down", "x": "a", "y": 0.5}]})",
        R"({"events": [{"frame": 1, "type": 7}]})",
        R"({"events": [{"frame": 1, "type": "tap"}]})",
        R"({"events": [{"frame": 9, "type": "down", "x": 0.5, "y": 0.6}, {"frame": 9, "type": "move", "x": 0.5, "y": 0.5},
                       {"frame": 9, "type": "up"}]})",
    };
    for (const char* c : cases) {
        Plan plan;
        std::string error;
        EXPECT_FALSE(solver::MovesOfScript(Json::parse(c), plan, error)) << c;
        EXPECT_FALSE(error.empty()) << c;
    }
}

}  // namespace
