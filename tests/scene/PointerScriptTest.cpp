// The scripted pointer: conversion to screen pixels, frames, and rejection of bad scripts.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "TestComponents.h"
#include "engine/scene/PointerScript.h"

using engine::Json;
using engine::PointerScript;

namespace {

// Each pass hands the script the current frame number before Tick runs, so an event marked for
// frame 2 is already queued when frame 2 begins and shows up in seen[2]. Applying after Tick would
// make it appear one entry later.
TEST(PointerScriptTest, EventsReachInputOnTheirFrameInBottomLeftPixels) {
    engine::World world;
    // The screen size has to be known before Apply, because the script holds fractions: x 0.5
    // becomes 0.5 * 540 = 270, and y 0.25 from the top becomes (1 - 0.25) * 960 = 720 from the
    // bottom.
    world.input.screenWidth = 540;
    world.input.screenHeight = 960;
    PointerScript script;
    std::vector<std::string> errors;
    ASSERT_TRUE(script.LoadFile(scenetest::DataPath("pointer/walk.json"), errors)) << scenetest::JoinLines(errors);
    EXPECT_EQ(script.lastFrame(), 3u);

    struct Seen { bool down, held, up; engine::Vec2 pos; };
    std::vector<Seen> seen;
    // Five passes cover frames 0 to 4, one more than lastFrame, so the last entry shows what Input
    // reports once the script has run out.
    for (int i = 0; i < 5; ++i) {
        script.Apply(world.time.frameCount, world.input);
        world.Tick(1.f / 60.f);
        const engine::Input& in = world.input;
        seen.push_back({in.GetMouseButtonDown(), in.GetMouseButton(), in.GetMouseButtonUp(), in.mousePosition()});
    }
    // Frames 0 and 1: nothing yet.
    EXPECT_FALSE(seen[1].held);
    // Frame 2: pressed at (0.5, 0.25) from the top left = (270, 720) from the bottom left.
    EXPECT_TRUE(seen[2].down);
    EXPECT_TRUE(seen[2].held);
    EXPECT_FLOAT_EQ(seen[2].pos.x, 270.f);
    EXPECT_FLOAT_EQ(seen[2].pos.y, 720.f);
    // Frame 3: a move and a lift in one frame; the lift happens where the move went.
    EXPECT_TRUE(seen[3].up);
    EXPECT_FALSE(seen[3].held);
    // 405 is three quarters of 540 and 480 is half of 960.
    EXPECT_FLOAT_EQ(seen[3].pos.x, 405.f);
    EXPECT_FLOAT_EQ(seen[3].pos.y, 480.f);
    // The lift is reported for one frame only and must be gone on the next.
    EXPECT_FALSE(seen[4].up);
}

// Works on a bare Input without a World, so the test calls BeginFrame itself after each Apply to
// make the queued event current.
TEST(PointerScriptTest, CornersMapToTheScreenEdges) {
    PointerScript script;
    std::vector<std::string> errors;
    ASSERT_TRUE(script.LoadJson(scenetest::Parse(R"({"events": [
        {"frame": 0, "type": "down", "x": 0, "y": 0}, {"frame": 1, "type": "move", "x": 1, "y": 1},
        {"frame": 2, "type": "up", "x": 0, "y": 1}]})"), "corners.json", errors));
    engine::Input input;
    input.screenWidth = 100;
    input.screenHeight = 200;
    // Only y is flipped: on a 100 x 200 screen (0, 0) gives (0, 200), (1, 1) gives (100, 0) and
    // (0, 1) gives (0, 0). Both 0 and 1 are legal fractions and land exactly on the edges.
    const engine::Vec2 expected[] = {{0.f, 200.f}, {100.f, 0.f}, {0.f, 0.f}};
    for (std::uint64_t f = 0; f < 3; ++f) {
        script.Apply(f, input);
        input.BeginFrame();
        EXPECT_EQ(input.mousePosition(), expected[f]) << f;
    }
    EXPECT_TRUE(input.GetMouseButtonUp());
}

// Each case lists the complete set of messages in order, so a missing, extra or reordered line
// fails. One event can yield several lines: x 1.5 and y -0.1 are both reported rather than just
// the first.
TEST(PointerScriptTest, BadScriptsNameTheFileAndTheEvent) {
    struct Case { const char* json; std::vector<std::string> expected; };
    const std::vector<Case> cases = {
        {R"([])", {"p.json: expected {\"events\": [ ... ]}"}},
        {R"({"events": {}})", {"p.json: expected {\"events\": [ ... ]}"}},
        {R"({"events": [], "speed": 2})", {"p.json: unknown key \"speed\" (expected \"events\" or \"plan\")"}},
        {R"({"events": [3]})", {"p.json: event 0: expected an object {\"frame\", \"type\", \"x\", \"y\"}, found a number"}},
        {R"({"events": [{"frame": 1, "type": "tap", "x": 0.5, "y": 0.5}]})",
         {"p.json: event 0: type: expected one of \"down\" \"move\" \"up\""}},
        {R"({"events": [{"frame": 1, "type": "down", "x": 1.5, "y": -0.1}]})",
         {"p.json: event 0: x: expected a screen fraction from 0 to 1", "p.json: event 0: y: expected a screen fraction from 0 to 1"}},
        {R"({"events": [{"frame": 1, "type": "down", "x": "left", "y": 0.5}]})",
         {"p.json: event 0: x: expected a screen fraction from 0 to 1"}},
        {R"({"events": [{"frame": 1, "type": "move"}]})", {"p.json: event 0: \"move\" needs \"x\" and \"y\""}},
        {R"({"events": [{"frame": 1, "type": "down", "x": 0.5}]})", {"p.json: event 0: expected both \"x\" and \"y\" or neither"}},
        {R"({"events": [{"frame": -1, "type": "up"}, {"frame": 2.5, "type": "up"}, {"type": "up"}]})",
         {"p.json: event 0: frame: expected a frame number 0 or more", "p.json: event 1: frame: expected a frame number 0 or more",
          "p.json: event 2: frame: expected a frame number 0 or more"}},
        {R"({"events": [{"frame": 5, "type": "down", "x": 0, "y": 0}, {"frame": 5, "type": "up"}, {"frame": 4, "type": "down", "x": 0, "y": 0}]})",
         {"p.json: event 2: frame 4 comes after frame 5: frames may not go down"}},
        {R"({"events": [{"frame": 1, "type": "up", "button": 2}]})",
         {"p.json: event 0: unknown key \"button\" (expected \"frame\" \"type\" \"x\" \"y\")"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        PointerScript script;
        std::vector<std::string> good;
        // Loading a valid script first gives the object an event to lose. Without it, the check
        // for empty events below would pass even if a failed load left the previous script in
        // place.
        ASSERT_TRUE(script.LoadJson(scenetest::Parse(R"({"events": [{"frame": 0, "type": "up"}]})"), "ok.json", good));
        std::vector<std::string> errors;
        EXPECT_FALSE(script.LoadJson(scenetest::Parse(c.json), "p.json", errors));
        EXPECT_EQ(errors, c.expected);
        EXPECT_TRUE(script.events().empty());  // a rejected script drives nothing
    }

    PointerScript script;
    std::vector<std::string> errors;
    EXPECT_FALSE(script.LoadFile(scenetest::DataPath("pointer/absent.json"), errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], scenetest::DataPath("pointer/absent.json") + ": cannot open (no such file)");
    // LoadJson and LoadFile report through a list supplied by the caller, so it is emptied here to
    // let the size check count the second failure alone.
    errors.clear();
    EXPECT_FALSE(script.LoadFile(scenetest::DataPath("pointer"), errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], scenetest::DataPath("pointer") + ": cannot open (a folder, not a file)");
}

// 20000 events with three problems each make 60000. The first 50 are written out and one closing
// line counts the other 59950, which keeps the list short however broken the script is.
TEST(PointerScriptTest, AScriptBrokenThroughoutReportsItsFirstProblemsAndACount) {
    engine::Json events = engine::Json::array();
    for (int i = 0; i < 20000; ++i) events.push_back({{"frame", -1}, {"type", "tap"}});  // three faults each: frame, type, no place
    std::vector<std::string> errors{"earlier line"};
    PointerScript script;
    EXPECT_FALSE(script.LoadJson(engine::Json{{"events", events}}, "p.json", errors));
    // One line that was there before the call, 50 problems and the closing count. Loading appends
    // to the caller's list and leaves earlier entries alone.
    ASSERT_EQ(errors.size(), 1u + 50u + 1u);
    EXPECT_EQ(errors[0], "earlier line");
    EXPECT_EQ(errors[1], "p.json: event 0: frame: expected a frame number 0 or more");
    EXPECT_EQ(errors.back(), "p.json: 59950 more problems not shown");
}

}  // namespace

// --input takes any path: a script is read only from a small regular file that nests shallowly
// (the loader's later walks would run out of stack on thousands of levels).
TEST(PointerScriptTest, AScriptFromOutsideMustBeAShallowRegularFile) {
    // The process id in the folder name keeps test processes running at the same time out of each
    // other's files.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("stepback-pointer-" + std::to_string(::getpid()));
    // A folder left by an earlier process with the same id is cleared first, since mkfifo fails
    // when its path already exists.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string deep = (dir / "deep.json").string();
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before LoadFile opens it.
    std::ofstream(deep) << R"({"events": )" << std::string(100000, '[') << std::string(100000, ']') << "}";
    const std::string pipe = (dir / "pipe.json").string();
    // A plain blocking open of a pipe for reading waits until somebody writes. Nobody does here,
    // so the file type has to be checked first or the test would hang. /dev/zero is the similar
    // case of a read that never reaches an end.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const struct {
        std::string path;
        std::string error;
    } cases[] = {
        {deep, deep + ": nests deeper than 64 levels of objects and lists"},
        {pipe, pipe + ": cannot open (not a regular file but a device, pipe or socket)"},
        {"/dev/zero", "/dev/zero: cannot open (not a regular file but a device, pipe or socket)"},
    };
    for (const auto& c : cases) {
        PointerScript script;
        std::vector<std::string> errors;
        EXPECT_FALSE(script.LoadFile(c.path, errors));
        EXPECT_EQ(errors, std::vector<std::string>{c.error});
        EXPECT_TRUE(script.events().empty());
    }
    std::filesystem::remove_all(dir);
}
