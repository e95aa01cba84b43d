// A scripted run in a real window steps by the fixed frame time, so the screenshot of frame N of
// a replay shows the same moment however busy the machine is. Needs a GL window: the runs go
// through scripts/with-display.sh.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <stb_image.h>
#include <unistd.h>

#include "ReadFile.h"

namespace fs = std::filesystem;

namespace {

// The windowed command for one replay, writing its screenshot and log under `work`.
std::string WindowedRun(const fs::path& work, const std::string& args) {
    fs::remove_all(work);
    fs::create_directories(work);
    return std::string("\"") + WITH_DISPLAY + "\" \"" + STEPBACK_BIN + "\" --data-dir \"" + (work / "data").string() +
           "\" --screenshot \"" + (work / "shot.png").string() + "\" " + args + " > \"" + (work / "log.txt").string() +
           "\" 2>&1";
}

}  // namespace

TEST(WindowReplay, TwoScreenshotsOfTheSameReplayFrameAreIdentical) {
    // Mid-walk on stage 3: the character's place at frame 150 depends on every frame's step.
    const std::string solution = std::string(STAGE_ASSET_DIR) + "/stages/solutions/stage03.json";
    const std::string args = "--stage 3 --frames 150 --seed 7 --input \"" + solution + "\"";
    const std::string run = "window_" + std::to_string(::getpid());
    const fs::path a = fs::path(TEST_WORK_DIR) / (run + "_a"), b = fs::path(TEST_WORK_DIR) / (run + "_b");
    // Both at once, so they compete for the machine as runs in parallel do.
    const std::string both = "(" + WindowedRun(a, args) + ") & first=$!; " + WindowedRun(b, args) +
                             "; second=$?; wait $first && test $second -eq 0";
    ASSERT_EQ(std::system(both.c_str()), 0) << ReadFile(a / "log.txt") << ReadFile(b / "log.txt");

    const std::string shotA = ReadFile(a / "shot.png"), shotB = ReadFile(b / "shot.png");
    ASSERT_FALSE(shotA.empty());
    EXPECT_TRUE(shotA == shotB) << "the two replays show different moments at frame 150";

    // And the picture is the game, not an empty frame.
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load((a / "shot.png").c_str(), &w, &h, &n, 3);
    ASSERT_NE(px, nullptr);
    std::set<unsigned> colours;
    for (int i = 0; i < w * h; i += 7) colours.insert(px[3 * i] << 16 | px[3 * i + 1] << 8 | px[3 * i + 2]);
    stbi_image_free(px);
    EXPECT_GT(colours.size(), 50u);
    fs::remove_all(a);
    fs::remove_all(b);
}
