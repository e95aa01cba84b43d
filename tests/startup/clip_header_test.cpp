// A clip's header, read without the video libraries, must say what the decoder finds in the file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ClipEncoder.h"
#include "engine/video/ClipHeader.h"
#include "engine/video/VideoDecoder.h"

namespace {

namespace fs = std::filesystem;

// A folder in the temp directory, named by process id so that test programs running side by side
// stay apart. Building it wipes what an earlier run left. Two of these alive in one process would
// share the path, and the second would empty the first's folder, so each test holds just one.
struct Scratch {
    fs::path dir = fs::temp_directory_path() / ("stepback-clipheader-" + std::to_string(::getpid()));
    Scratch() {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~Scratch() { fs::remove_all(dir); }
};

// Encodes the frames into the folder and returns the path even when encoding failed: the failure
// is recorded here, but the caller carries on.
std::string MakeClip(const fs::path& dir, const std::string& name, int width, int height, int fps, int frames) {
    const std::string path = (dir / (name + ".mp4")).string();
    ClipEncoder encoder;
    std::string error;
    bool ok = encoder.Open(path, width, height, fps, error);
    std::vector<std::uint8_t> rgba(std::size_t(width) * std::size_t(height) * 4, 90);
    for (int f = 0; ok && f < frames; ++f) {
        // Changes add up, as earlier bytes stay at 250. The modulo keeps long clips inside the
        // buffer: 16 x 16 has 1024 bytes, so frame 1024 writes byte 0 again.
        rgba[std::size_t(f) % rgba.size()] = 250;  // frames differ a little
        ok = encoder.AddFrame(rgba, error);
    }
    // Closing only after every frame went in keeps the first error as the one reported.
    if (ok) ok = encoder.Close(error);
    EXPECT_TRUE(ok) << error;
    return path;
}

// Reads raw bytes; a file that cannot be opened gives an empty string, which the caller must check
// for.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The header gives the picture size, the frame count and the rate the decoder reports (the
// count as the decoder's own packet count), for the game's clips and for odd sizes and rates.
TEST(ClipHeader, SaysWhatTheDecoderFinds) {
    Scratch s;
    std::vector<std::string> clips;
    for (const char* name : {"promo_0", "promo_1", "promo_2"}) clips.push_back(std::string(STEPBACK_VIDEO_DIR) + "/" + name + ".mp4");
    // 34 x 18 is no multiple of 16 either way, 121 frames run just past two seconds at 60 a
    // second, and the last clip has a single frame.
    clips.push_back(MakeClip(s.dir, "odd", 34, 18, 30, 7));
    clips.push_back(MakeClip(s.dir, "slow", 16, 16, 5, 3));
    clips.push_back(MakeClip(s.dir, "fast", 64, 32, 60, 121));
    clips.push_back(MakeClip(s.dir, "one", 16, 16, 25, 1));
    for (const std::string& path : clips) {
        SCOPED_TRACE(path);
        engine::ClipHeader h;
        std::string error;
        ASSERT_TRUE(engine::ReadClipHeader(path, h, error)) << error;
        engine::VideoDecoder d;
        ASSERT_TRUE(d.Open(path, error)) << error;
        EXPECT_EQ(h.width, d.width());
        EXPECT_EQ(h.height, d.height());
        EXPECT_DOUBLE_EQ(h.frameRate, d.frameRate());
        EXPECT_EQ(h.frames, d.CountFrames());
    }
}

TEST(ClipHeader, RefusesWhatIsNoClipAndWhatPassesTheCaps) {
    Scratch s;
    const std::string good = Slurp(std::string(STEPBACK_VIDEO_DIR) + "/promo_0.mp4");
    ASSERT_GT(good.size(), 1000u);
    // An MP4 box starts with a four-byte big-endian length and then its tag, so the box itself
    // begins at moov - 4.
    const std::size_t moov = good.find("moov");
    ASSERT_NE(moov, std::string::npos);
    // The replacement tag has the same length, so every box size and offset in the file still
    // holds and only the track's kind changes.
    std::string noVideo = good;
    for (std::size_t at = noVideo.find("vide"); at != std::string::npos; at = noVideo.find("vide", at + 4))
        noVideo.replace(at, 4, "soun");
    std::string hugeBox = good;
    // 0x7fffffff claims about 2 GB, far past the end of the file.
    hugeBox.replace(moov - 4, 4, std::string("\x7f\xff\xff\xff", 4));
    struct Case {
        const char* what;
        std::string bytes;
        const char* error;
    };
    const Case cases[] = {
        {"empty", "", "no movie header"},
        {"text", "{\"list\": []}", "no movie header"},
        {"cut before the movie header", good.substr(0, moov - 4), "no movie header"},
        {"cut inside the movie header", good.substr(0, moov + 40), "no movie header"},
        {"a box longer than the file", hugeBox, "no movie header"},
        {"no video track", noVideo, "no video stream"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::ClipHeader h;
        std::string error;
        EXPECT_FALSE(engine::ParseClipHeader(c.bytes, "clip.mp4", h, error));
        // Searching backwards from position 0 can match only at the start, so this checks that the
        // message begins with the name passed in.
        EXPECT_EQ(error.rfind("clip.mp4: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_EQ(h.frames, 0);
    }
    // The decoder's caps, said the same way.
    const struct {
        // These go through the reader that takes a path, since the file's kind and existence
        // matter too. /dev/zero never ends, so it has to be refused before it is read through.
        std::string path;
        const char* error;
    } capped[] = {
        {MakeClip(s.dir, "wide", 2050, 16, 30, 2), "the picture is 2050 x 16, larger than the 2048 x 2048"},
        {MakeClip(s.dir, "long", 16, 16, 30, 7201), "7201 frames, more than the 7200"},
        {"/dev/zero", "not a regular file"},
        {(s.dir / "missing.mp4").string(), "missing.mp4"},
    };
    for (const auto& c : capped) {
        SCOPED_TRACE(c.path);
        engine::ClipHeader h;
        std::string error;
        EXPECT_FALSE(engine::ReadClipHeader(c.path, h, error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    engine::ClipHeader h;
    std::string error;
    // The cap is inclusive: 7200 frames pass where 7201 did not.
    EXPECT_TRUE(engine::ReadClipHeader(MakeClip(s.dir, "long_ok", 16, 16, 30, 7200), h, error)) << error;
    EXPECT_EQ(h.frames, 7200);
}

}  // namespace
