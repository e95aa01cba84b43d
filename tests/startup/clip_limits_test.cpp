// What a promotional clip may ask of the game: its picture size, its length and its file are
// capped when the decoder opens it; and the clip maker's own command line.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ClipEncoder.h"
#include "engine/platform/Log.h"
#include "engine/video/VideoClipLibrary.h"
#include "engine/video/VideoDecoder.h"

namespace {

namespace fs = std::filesystem;

// A folder of this process's own, emptied on entry and removed on exit. The path is the same for
// each instance in the process, so one must be gone before the next is made.
struct Scratch {
    fs::path dir = fs::temp_directory_path() / ("stepback-cliplimits-" + std::to_string(::getpid()));
    Scratch() {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~Scratch() { fs::remove_all(dir); }
};

// A clip of plain grey frames.
std::string MakeClip(const fs::path& dir, const std::string& name, int width, int height, int frames) {
    const std::string path = (dir / (name + ".mp4")).string();
    ClipEncoder encoder;
    std::string error;
    bool ok = encoder.Open(path, width, height, 30, error);
    // One unchanging buffer serves every frame, four bytes a pixel; only the size and the count of
    // the frames matter to these tests.
    const std::vector<std::uint8_t> rgba(std::size_t(width) * std::size_t(height) * 4, 128);
    for (int f = 0; ok && f < frames; ++f) ok = encoder.AddFrame(rgba, error);
    if (ok) ok = encoder.Close(error);
    // A failed encoding is recorded without stopping the test, and the path is returned
    // regardless.
    EXPECT_TRUE(ok) << error;
    return path;
}

TEST(ClipLimits, TheDecoderRefusesClipsBeyondItsCapsAndOpensThoseAtThem) {
    Scratch s;
    const std::string huge = (s.dir / "huge.mp4").string();
    {
        // 65 MB, sparse: refused by its size before anything is read.
        std::ofstream(huge, std::ios::binary).close();
        // Resizing needs an existing file, hence the empty one created just before. 65 MB is one
        // over the cap of 64.
        fs::resize_file(huge, 65ull * 1024 * 1024);
    }
    struct Case {
        const char* what;
        std::string path;
        const char* error;  // "" when the clip opens
    };
    // All the clips are encoded here, before the first is opened. Widths and lengths come in
    // pairs, at the cap and just past it: 2048 and 2050 pixels, 7200 and 7201 frames.
    const Case cases[] = {
        {"as wide as allowed", MakeClip(s.dir, "wide_ok", 2048, 16, 2), ""},
        {"wider than allowed", MakeClip(s.dir, "wide", 2050, 16, 2), "the picture is 2050 x 16, larger than the 2048 x 2048"},
        {"taller than allowed", MakeClip(s.dir, "tall", 16, 2050, 2), "the picture is 16 x 2050"},
        {"as long as allowed", MakeClip(s.dir, "long_ok", 16, 16, 7200), ""},
        {"longer than allowed", MakeClip(s.dir, "long", 16, 16, 7201), "7201 frames, more than the 7200"},
        {"a file over the size cap", huge, "more than the 64 MB allowed"},
        {"a device", "/dev/zero", "not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::VideoDecoder d;
        std::string error;
        const bool opened = d.Open(c.path, error);
        // An empty fragment has the terminator as its first character, so the clip is expected to
        // open exactly when no error is listed.
        EXPECT_EQ(opened, *c.error == '\0') << error;
        EXPECT_EQ(d.isOpen(), opened);
        if (!opened) {
            // The message must begin with the path, so a log line tells which clip was refused.
            EXPECT_EQ(error.rfind(c.path + ": ", 0), 0u) << error;
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }
}

// The name has 100000 characters but the message must stay under 400, giving the length in place
// of the full text.
TEST(ClipLimits, AnOverlongClipNameIsShortenedInItsMessage) {
    std::string error;
    const std::string name(100000, 'p');
    EXPECT_EQ(engine::VideoClipLibrary::Get().Find(name, error), nullptr);
    EXPECT_LT(error.size(), 400u) << error.substr(0, 400);
    EXPECT_NE(error.find("(100000 characters)"), std::string::npos);
    // Without this, text left by the first lookup could satisfy the checks on the second.
    error.clear();
    // A name that steps out of the folder is refused as a name, and that message must be kept
    // short as well.
    EXPECT_EQ(engine::VideoClipLibrary::Get().Find("../" + name, error), nullptr);
    EXPECT_LT(error.size(), 400u);
    EXPECT_NE(error.find("not a video clip name"), std::string::npos);
}

// Runs clipgen with `args` in a scratch folder; its exit status and what it printed.
struct ToolRun {
    // Stays -1 unless the command ended by exiting normally.
    int status = -1;
    std::string out, err;
};
// The arguments go to the shell unquoted, so "one two" arrives as two and an empty string as none.
// Changing folder first makes a relative OUTDIR land in the scratch folder.
ToolRun Clipgen(const fs::path& cwd, const std::string& args) {
    const fs::path out = cwd / "out.txt", err = cwd / "err.txt";
    const std::string cmd = "cd '" + cwd.string() + "' && '" + std::string(CLIPGEN_BIN) + "' " + args + " >'" +
                            out.string() + "' 2>'" + err.string() + "'";
    ToolRun r;
    const int rc = std::system(cmd.c_str());
    // The value from system() is a wait status, not an exit code: an exit with 2 has to be
    // unpacked before it compares equal to 2.
    r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    auto slurp = [](const fs::path& p) {
        std::ifstream in(p);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    r.out = slurp(out);
    r.err = slurp(err);
    // The captured output sits in the same folder the tool runs in; it is removed so that a caller
    // listing the folder finds only what the tool wrote.
    fs::remove(out);
    fs::remove(err);
    return r;
}

TEST(ClipLimits, ClipgenTakesHelpAndRefusesUnknownOptions) {
    struct Case {
        const char* args;
        int status;
        const char* out;  // a fragment of stdout ("" for none expected)
        const char* err;  // a fragment of stderr
    };
    // Asking for help succeeds and prints to stdout; a bad command line exits with 2 and complains
    // on stderr. The lone --webm shows that an option does not count as the folder.
    const Case cases[] = {
        {"--help", 0, "usage: clipgen [--webm] OUTDIR", ""},
        {"-h", 0, "usage: clipgen [--webm] OUTDIR", ""},
        {"--fast out", 2, "", "clipgen: unknown option --fast"},
        {"", 2, "", "expected one OUTDIR"},
        {"one two", 2, "", "expected one OUTDIR"},
        {"--webm", 2, "", "expected one OUTDIR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        // A new folder for each case, so leftovers of one cannot fail the next.
        Scratch s;
        const ToolRun r = Clipgen(s.dir, c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        if (c.status != 0) EXPECT_NE(r.err.find("usage: clipgen [--webm] OUTDIR"), std::string::npos) << r.err;
        // Nothing was written: no folder named after an option, no clips.
        std::vector<std::string> left;
        for (const auto& e : fs::directory_iterator(s.dir)) left.push_back(e.path().filename().string());
        // The streamed text is evaluated only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(left.empty()) << left.front();
    }
}

TEST(ClipLimits, ClipgenWritesTheWebCopiesWithWebm) {
    Scratch s;
    const ToolRun r = Clipgen(s.dir, "--webm out");
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* name : {"promo_0", "promo_1", "promo_2"}) {
        SCOPED_TRACE(name);
        // With --webm the tool writes the web copies instead of the MP4 clips, not beside them.
        EXPECT_FALSE(fs::exists(s.dir / "out" / (std::string(name) + ".mp4")));
        engine::VideoDecoder d;
        std::string error;
        // The game's own decoder must open the WebM copy and find the full picture width and all
        // 48 frames.
        ASSERT_TRUE(d.Open((s.dir / "out" / (std::string(name) + ".webm")).string(), error)) << error;
        EXPECT_EQ(d.width(), 240);
        EXPECT_EQ(d.CountFrames(), 48);
    }
}

}  // namespace
