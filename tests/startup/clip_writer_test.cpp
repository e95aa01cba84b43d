// The clip maker replaces a clip only once the new one is whole: a game opening the clip while
// the build rewrites it still finds the previous whole clip, and a failed run leaves it in place.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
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

TEST_F(ClipWriter, TheWebCopyIsWebMWithTheSameFrames) {
    // The web page's copy: a WebM file (what browsers play) holding the same pictures, frame for
    // frame, as the desktop's MPEG-4 clip made from them.
    constexpr int kW = 64, kH = 32, kFrames = 8;
    auto frame = [](int f) {
        std::vector<std::uint8_t> rgba(kW * kH * 4);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                std::uint8_t* p = &rgba[(y * kW + x) * 4];
                const bool bar = x >= f * 8 && x < f * 8 + 8;  // a bar moving right, 8 pixels a frame
                p[0] = bar ? 240 : 20, p[1] = y < kH / 2 ? 200 : 40, p[2] = 90, p[3] = 255;
            }
        return rgba;
    };
    std::string error;
    const std::string webm = (dir_ / "promo.webm").string();
    for (auto [path, format] : {std::pair{webm, ClipEncoder::Format::WebM}, std::pair{clip_, ClipEncoder::Format::Mpeg4}}) {
        ClipEncoder enc;
        ASSERT_TRUE(enc.Open(path, kW, kH, 24, error, format)) << error;
        for (int f = 0; f < kFrames; ++f) ASSERT_TRUE(enc.AddFrame(frame(f), error)) << error;
        ASSERT_TRUE(enc.Close(error)) << error;
    }
    {
        std::ifstream in(webm, std::ios::binary);
        std::string head(64, '\0');
        in.read(head.data(), std::streamsize(head.size()));
        EXPECT_EQ(head.substr(0, 4), std::string("\x1a\x45\xdf\xa3"));  // EBML
        EXPECT_NE(head.find("webm"), std::string::npos);
    }
    engine::VideoDecoder web, desk;
    ASSERT_TRUE(web.Open(webm, error)) << error;
    ASSERT_TRUE(desk.Open(clip_, error)) << error;
    EXPECT_EQ(web.width(), kW);
    EXPECT_EQ(web.height(), kH);
    EXPECT_DOUBLE_EQ(web.frameRate(), 24.0);
    engine::Texture a, b;
    double at = 0.0;
    int frames = 0;
    while (web.NextFrame(a, at)) {
        ASSERT_TRUE(desk.NextFrame(b, at)) << "frame " << frames;
        // The bar stands where it was drawn (rows bottom to top: y 0 is the lower half).
        const int barX = frames * 8 + 4;
        EXPECT_GT(a.GetPixel(barX, 4).r, 0.8f) << "frame " << frames;
        EXPECT_LT(a.GetPixel((barX + 32) % kW, 4).r, 0.25f) << "frame " << frames;
        double diff = 0.0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const engine::Color p = a.GetPixel(x, y), q = b.GetPixel(x, y);
                diff += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
            }
        EXPECT_LT(diff / (kW * kH * 3), 0.06) << "frame " << frames;
        ++frames;
    }
    EXPECT_EQ(frames, kFrames);
    EXPECT_FALSE(fs::exists(webm + ".part"));
}

}  // namespace
