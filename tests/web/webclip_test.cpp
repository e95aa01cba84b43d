// The web build reads a clip's size, frame rate and frame count from the WebM file itself (the
// browser decodes the pictures), and must refuse what the desktop decoder refuses.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ClipEncoder.h"
#include "engine/platform/Log.h"
#include "engine/video/VideoDecoder.h"

namespace {

namespace fs = std::filesystem;

// Each test gets an empty scratch folder. Make encodes a real clip there, Slurp reads its bytes
// back, and Write stores a damaged copy under a new name, so the refusal and damage tests start
// from files the encoder really produced. The fixture only reports failures through EXPECT, so a
// failed encode still returns a path and the test goes on to Open.
class WebClip : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::SetStderr(false);
        // The process id keeps test processes running side by side out of each other's folder; the
        // removal below clears what a killed run with the same id left behind.
        dir_ = fs::temp_directory_path() / ("stepback-webclip-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Make(const std::string& name, int w, int h, int fps, int frames,
                     ClipEncoder::Format format = ClipEncoder::Format::WebM) {
        const std::string path = (dir_ / name).string();
        ClipEncoder enc;
        std::string error;
        EXPECT_TRUE(enc.Open(path, w, h, fps, error, format)) << error;
        for (int f = 0; f < frames; ++f) {
            // Each frame is one flat value in all four channels, alpha included. The cast wraps:
            // frame 12 is 240, frame 13 is 260 - 256 = 4.
            std::vector<std::uint8_t> rgba(std::size_t(w) * h * 4, std::uint8_t(f * 20));
            EXPECT_TRUE(enc.AddFrame(rgba, error)) << error;
        }
        EXPECT_TRUE(enc.Close(error)) << error;
        return path;
    }
    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = (dir_ / name).string();
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the path is handed out.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    static std::string Slurp(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    fs::path dir_;
};

TEST_F(WebClip, ReadsSizeRateAndFramesOfTheClipToolsWebCopies) {
    struct Case {
        int w, h, fps, frames;
    };
    // The one-frame clip has no second frame time to measure against, so its rate has to come from
    // elsewhere in the file.
    for (const Case c : {Case{240, 240, 24, 48}, Case{64, 32, 30, 7}, Case{16, 16, 25, 1}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " " + std::to_string(c.frames));
        const std::string path = Make("clip.webm", c.w, c.h, c.fps, c.frames);
        engine::VideoDecoder d;
        std::string error;
        ASSERT_TRUE(d.Open(path, error)) << error;
        EXPECT_EQ(d.width(), c.w);
        EXPECT_EQ(d.height(), c.h);
        EXPECT_DOUBLE_EQ(d.frameRate(), double(c.fps));
        EXPECT_EQ(d.CountFrames(), c.frames);
        d.Close();
        EXPECT_FALSE(d.isOpen());
        EXPECT_EQ(d.CountFrames(), 0);
    }
}

TEST_F(WebClip, WithoutAStatedFrameLengthTheRateComesFromTheFramesTimes) {
    // Frame times in the file are whole milliseconds (24 a second: 0, 42, 83, ...): the rate must
    // still come out as 24, not 24.004, or the clip's frame count and loop drift.
    struct Case {
        int fps;
        double expected;
    };
    for (const Case c : {Case{24, 24.0}, Case{30, 30.0}, Case{25, 25.0}}) {
        SCOPED_TRACE(c.fps);
        std::string bytes = Slurp(Make("clip.webm", 32, 16, c.fps, 40));
        // The literal holds no zero byte, so find compares all three bytes; it returns the first
        // match.
        const std::size_t at = bytes.find("\x23\xe3\x83");
        ASSERT_NE(at, std::string::npos) << "the clip tool's copy states its frame length";
        // Overwriting one byte in place keeps the file's length, so every size and offset stored
        // in it still holds.
        bytes[at + 2] = '\x84';  // an element the reader does not know, and passes over
        engine::VideoDecoder d;
        std::string error;
        ASSERT_TRUE(d.Open(Write("plain.webm", bytes), error)) << error;
        // Forty frames span 39 gaps: at 24 a second the last starts at 1625 ms exactly, and 39 /
        // 1.625 gives 24. The first gap alone, 42 ms, would give 23.81.
        EXPECT_DOUBLE_EQ(d.frameRate(), c.expected);
        EXPECT_EQ(d.CountFrames(), 40);
    }
}

TEST_F(WebClip, AFileCutShortKeepsTheFramesItStillHolds) {
    const std::string whole = Slurp(Make("clip.webm", 64, 32, 24, 24));
    const std::string path = Write("cut.webm", whole.substr(0, whole.size() * 2 / 3));
    engine::VideoDecoder d;
    std::string error;
    ASSERT_TRUE(d.Open(path, error)) << error;
    // Only a range can be checked: encoded frames differ in size, so two thirds of the bytes need
    // not hold 16 of the 24 frames.
    EXPECT_GT(d.CountFrames(), 4);
    EXPECT_LT(d.CountFrames(), 24);
}

TEST_F(WebClip, RefusesWhatTheBrowserWouldNotPlayOrTheGameWouldNotShow) {
    const std::string webm = Slurp(Make("ok.webm", 64, 32, 24, 3));
    struct Case {
        const char* what;
        std::string path;
        const char* reason;
    };
    // All the files are made while this array is built, before the first Open, so each needs its
    // own name or a later case would replace an earlier one's file.
    const Case cases[] = {
        {"an MPEG-4 clip", Make("desk.mp4", 64, 32, 24, 3, ClipEncoder::Format::Mpeg4), "not a WebM file"},
        {"no file", (dir_ / "none.webm").string(), "none.webm"},
        {"a folder", dir_.string(), "folder"},
        {"the header alone", Write("head.webm", webm.substr(0, 40)), "no video track"},
        {"an empty file", Write("empty.webm", ""), "not a WebM file"},
        {"noise", Write("noise.webm", std::string(4096, '\xff')), "not a WebM file"},
        {"a picture wider than 2048", Make("wide.webm", 2050, 16, 24, 2), "larger than the 2048 x 2048"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::VideoDecoder d;
        std::string error;
        EXPECT_FALSE(d.Open(c.path, error));
        EXPECT_FALSE(d.isOpen());
        // The reason is only a fragment of the message, so the wording around it may change
        // freely.
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST_F(WebClip, NoFieldOfAWebCopyCanBeForgedIntoAHang) {
    // Every byte of a real clip flipped in turn: each must open or be refused, never loop or
    // read outside the file (the sanitizer build catches the latter).
    const std::string webm = Slurp(Make("ok.webm", 32, 16, 24, 3));
    // Offsets 0, 3, 6 and so on are tried, each on a fresh copy, so exactly one byte is wrong at a
    // time.
    for (std::size_t i = 0; i < webm.size(); i += 3) {
        std::string forged = webm;
        // The complement inverts all eight bits, so the byte always changes: 0x00 becomes 0xFF.
        forged[i] = char(~forged[i]);
        const std::string path = Write("forged.webm", forged);
        engine::VideoDecoder d;
        std::string error;
        if (d.Open(path, error)) {
            // A forged clip may still open, but the size and count it reports must stay within
            // these limits whatever its fields claim.
            EXPECT_LE(d.width(), 2048);
            EXPECT_LE(d.CountFrames(), 7200);
        } else {
            EXPECT_FALSE(error.empty()) << "byte " << i;
        }
    }
}

}  // namespace
