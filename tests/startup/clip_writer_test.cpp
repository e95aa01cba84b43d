// The clip maker replaces a clip only once the new one is whole: a game opening the clip while
// the build rewrites it still finds the previous whole clip, and a failed run leaves it in place.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "ClipEncoder.h"
#include "engine/platform/Log.h"
#include "engine/render/Texture.h"
#include "engine/video/VideoDecoder.h"

namespace {

namespace fs = std::filesystem;

class ClipWriter : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::SetStderr(false);
        dir_ = fs::temp_directory_path() / ("stepback-clipwriter-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        clip_ = (dir_ / "promo.mp4").string();
        fs::copy_file(std::string(STEPBACK_VIDEO_DIR) + "/promo_0.mp4", clip_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    static int CountFrames(engine::VideoDecoder& d, int& width) {
        engine::Texture tex;
        double at = 0.0;
        int frames = 0;
        while (d.NextFrame(tex, at)) ++frames;
        width = tex.width();
        return frames;
    }

    fs::path dir_;
    std::string clip_;
};

TEST_F(ClipWriter, ReplacingAClipShowsReadersTheOldOneUntilTheNewOneIsWhole) {
    engine::VideoDecoder old;
    std::string error;
    ASSERT_TRUE(old.Open(clip_, error)) << error;

    ClipEncoder enc;
    ASSERT_TRUE(enc.Open(clip_, 64, 32, 24, error)) << error;
    const std::vector<std::uint8_t> red(64 * 32 * 4, 200);
    for (int f = 0; f < 6; ++f) ASSERT_TRUE(enc.AddFrame(red, error)) << error;
    // Until it is closed the previous clip stands.
    {
        engine::VideoDecoder mid;
        ASSERT_TRUE(mid.Open(clip_, error)) << error;
        EXPECT_EQ(mid.width(), 240);
    }
    ASSERT_TRUE(enc.Close(error)) << error;
    EXPECT_FALSE(fs::exists(clip_ + ".part"));

    int width = 0;
    EXPECT_EQ(CountFrames(old, width), 48);
    EXPECT_EQ(width, 240);

    engine::VideoDecoder fresh;
    ASSERT_TRUE(fresh.Open(clip_, error)) << error;
    EXPECT_EQ(CountFrames(fresh, width), 6);
    EXPECT_EQ(width, 64);
}

TEST_F(ClipWriter, AFailedOrAbandonedClipLeavesThePreviousOne) {
    const auto before = fs::file_size(clip_);
    std::string error;
    {
        ClipEncoder enc;
        ASSERT_TRUE(enc.Open(clip_, 64, 32, 24, error)) << error;
        EXPECT_FALSE(enc.AddFrame(std::vector<std::uint8_t>(10), error));  // wrong size
        EXPECT_FALSE(error.empty());
    }  // dropped without Close
    EXPECT_EQ(fs::file_size(clip_), before);
    EXPECT_FALSE(fs::exists(clip_ + ".part"));
    ClipEncoder never;
    EXPECT_FALSE(never.Close(error));
    EXPECT_FALSE(never.AddFrame({}, error));
}

TEST_F(ClipWriter, AClipCutShortAfterItOpenedStillPlaysWhole) {
    // The decoder holds the whole clip once it has opened it: a rewrite or a cut on disk while
    // it plays (a rebuild, a forked process) cannot tear what it shows.
    int width = 0;
    int whole = 0;
    {
        engine::VideoDecoder intact;
        std::string error;
        ASSERT_TRUE(intact.Open(clip_, error)) << error;
        whole = CountFrames(intact, width);
    }
    ASSERT_GT(whole, 0);
    engine::log::Capture cap;
    engine::VideoDecoder d;
    std::string error;
    ASSERT_TRUE(d.Open(clip_, error)) << error;
    fs::resize_file(clip_, 30000);
    EXPECT_EQ(CountFrames(d, width), whole);
    ASSERT_TRUE(d.Rewind());
    EXPECT_EQ(CountFrames(d, width), whole);
    EXPECT_FALSE(cap.Contains("partial file") || cap.Contains("corrupt"));
}

}  // namespace
