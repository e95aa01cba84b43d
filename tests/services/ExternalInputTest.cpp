// Files and texts from outside the game's assets: only small regular files are read, deep
// JSON is refused before it is parsed, and long names are shortened in log lines.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/platform/ExternalFile.h"
#include "engine/platform/Log.h"

namespace fs = std::filesystem;
using engine::platform::ReadStatus;

namespace {

struct Scratch {
    fs::path dir = fs::temp_directory_path() / ("stepback-external-" + std::to_string(::getpid()));
    Scratch() {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~Scratch() { fs::remove_all(dir); }
    std::string File(const std::string& name, const std::string& text) const {
        std::ofstream(dir / name, std::ios::binary) << text;
        return (dir / name).string();
    }
};

std::string Nested(std::size_t depth, char open = '[', char close = ']') {
    return std::string(depth, open) + std::string(depth, close);
}

}  // namespace

TEST(ExternalFile, OnlyRegularFilesWithinTheCapAreRead) {
    Scratch s;
    const std::string fifo = (s.dir / "pipe").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = (s.dir / "folder").string();
    fs::create_directories(folder);
    struct Case {
        const char* what;
        std::string path;
        ReadStatus status;
        const char* error;  // a fragment of the message; "" for none
    };
    const Case cases[] = {
        {"a small file", s.File("ok.json", "{\"a\": 1}"), ReadStatus::Ok, ""},
        {"exactly at the cap", s.File("cap.json", std::string(100, ' ')), ReadStatus::Ok, ""},
        {"one byte over the cap", s.File("over.json", std::string(101, ' ')), ReadStatus::Refused,
         "is 101 bytes, more than the 100 bytes allowed"},
        {"missing", (s.dir / "absent.json").string(), ReadStatus::Missing, "cannot open (no such file)"},
        {"under a file", (s.dir / "ok.json" / "x").string(), ReadStatus::Missing, "no such file"},
        {"a folder", folder, ReadStatus::Refused, "a folder, not a file"},
        // Neither may wait: /dev/zero never ends and a pipe without a writer blocks a plain open.
        {"an endless device", "/dev/zero", ReadStatus::Refused, "not a regular file"},
        {"a pipe", fifo, ReadStatus::Refused, "not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = "stale", error;
        EXPECT_EQ(engine::platform::ReadExternalFile(c.path, 100, text, error), c.status);
        if (c.status == ReadStatus::Ok) {
            EXPECT_EQ(text, c.what == std::string("a small file") ? "{\"a\": 1}" : std::string(100, ' '));
        } else {
            EXPECT_TRUE(text.empty());
            EXPECT_EQ(error.rfind(c.path + ": ", 0), 0u) << error;
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }
}

TEST(ExternalFile, NestingDepthSkipsStringsAndComments) {
    struct Case {
        std::string text;
        std::size_t depth;
    };
    const Case cases[] = {
        {"", 0},
        {"true", 0},
        {"{}", 1},
        {"{\"a\": [1, {\"b\": []}]}", 4},
        {"[[]] [[[]]]", 3},                      // the deepest, not the last
        {"\"[[[{{{\"", 0},                       // brackets in a text
        {"[\"\\\"[[[\"]", 1},                    // an escaped quote does not end the text
        {"[\"\\\\\", [[]]]", 3},                 // an escaped backslash does
        {"// [[[[\n[]", 1},                      // line comment
        {"// [[[[\r[[]]", 2},                    // ended by a carriage return alone
        {std::string("// [[\0[[[]]]", 12), 3},  // or by a NUL byte
        {"/* {{{{ */ {} /* [[", 1},              // block comments, one unclosed
        {"]]]]]] [[]]", 2},                      // stray closers never go below zero
        {Nested(64), 64},
        {Nested(65, '{', '}'), 65},
    };
    for (const Case& c : cases) EXPECT_EQ(engine::platform::JsonNestingDepth(c.text), c.depth) << c.text.substr(0, 80);

    // The scan stops once past the limit.
    EXPECT_EQ(engine::platform::JsonNestingDepth(Nested(100000), 64), 65u);
    std::string error;
    EXPECT_TRUE(engine::platform::CheckJsonNesting(Nested(64), "a.json", error));
    EXPECT_FALSE(engine::platform::CheckJsonNesting(Nested(100000), "a.json", error));
    EXPECT_EQ(error, "a.json: nests deeper than 64 levels of objects and lists");
}

TEST(LogClip, LongOrControlTextIsMadeFitForOneLine) {
    struct Case {
        std::string text;
        std::size_t max;
        std::string expected;
    };
    const std::string e = "\xc3\xa9";  // é, two bytes
    const Case cases[] = {
        {"promo_0", 80, "promo_0"},
        {std::string(80, 'a'), 80, std::string(80, 'a')},
        {std::string(100000, 'a'), 8, "aaaaaaaa... (100000 characters)"},
        {"abc" + e + "def", 4, "abc... (8 characters)"},  // not cut inside é
        {"line\nbreak\x1b[2J", 80, "line?break?[2J"},
    };
    for (const Case& c : cases) EXPECT_EQ(engine::log::Clip(c.text, c.max), c.expected);
}
