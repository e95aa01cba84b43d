// The game on screens of every shape, as a player sees it: full screen on a private Xvfb of the
// screen's size (scripts/with-display.sh with STEPBACK_SCREEN), and windows of any size
// (--window-size). On each: the stage plate and the retry button sit where the layout puts
// them, a scripted tap on retry (full screen) or on the first card's OK (windows) works,
// nothing is black, and a screen wider than the game shows it whole between bars. The runs of
// one test go in parallel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <stb_image.h>
#include <unistd.h>

#include "ReadFile.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

struct Screen {
    int width, height;
    bool fullscreen;
    std::string Name() const {
        return std::to_string(width) + "x" + std::to_string(height) + (fullscreen ? "-fullscreen" : "-window");
    }
};

// The play area the game draws into: all of the screen, or the centred 9 : 16 strip of a
// wider one.
struct Area {
    int x, width, height;
};
Area PlayAreaOf(const Screen& s) {
    if (s.width * 16 > s.height * 9) {
        int w = int(std::lround(s.height * 9.0 / 16.0));
        return {(s.width - w) / 2, w, s.height};
    }
    return {0, s.width, s.height};
}

// Where the layout of the game scene puts things, in play-area pixels from the bottom left: the
// canvas is scaled to the area's width (reference 1080 wide); MainUi (plate and retry button)
// shrinks to 0.9 about the centre on screens narrower than 1 : 2.
struct Layout {
    double w, h, scale, mainUi;
    explicit Layout(const Area& a)
        : w(a.width), h(a.height), scale(a.width / 1080.0), mainUi(double(a.width) / a.height < 0.5 ? 0.9 : 1.0) {}
    // A child of MainUi anchored at the top edge, at (dx, dy) canvas units from its anchor.
    double TopX(double anchorX, double dx) const { return w / 2 + mainUi * scale * ((anchorX - 0.5) * 1080 + dx); }
    double TopY(double dy) const { return h / 2 + mainUi * (h / 2 + scale * dy); }
    double PlateX() const { return TopX(0.5, 0); }
    double PlateY() const { return TopY(-132); }
    double RetryX() const { return TopX(0.0, 130); }
    double RetryY() const { return TopY(-150); }
    // The first card's OK button: 470 units below the centre of the screen (not under MainUi).
    double OkX() const { return w / 2; }
    double OkY() const { return h / 2 - 470 * scale; }
};

// Which button a run taps, at fractions of the play area: the first card's OK on stage 1 (the
// card opens on its own), or the retry button on stage 3 (after a first touch that starts play).
enum class Tap { CardOk, Retry };

struct GameRun {
    Screen screen;
    fs::path dir;
    Tap tap = Tap::Retry;
};

std::string Quoted(const fs::path& p) { return "\"" + p.string() + "\""; }

void WriteTapScript(const fs::path& file, const Layout& l, Tap what) {
    auto tap = [&](json& events, int frame, double x, double y) {
        double fx = x / l.w, fy = 1.0 - y / l.h;
        events.push_back({{"frame", frame}, {"type", "down"}, {"x", fx}, {"y", fy}});
        events.push_back({{"frame", frame + 3}, {"type", "up"}, {"x", fx}, {"y", fy}});
    };
    json events = json::array();
    if (what == Tap::CardOk) {
        tap(events, 250, l.OkX(), l.OkY());
    } else {
        tap(events, 200, l.w / 2, l.h / 2);
        tap(events, 300, l.RetryX(), l.RetryY());
    }
    std::ofstream(file) << json{{"events", events}}.dump();
}

// The shell command of one run of the game on `screen`, leaving shot.png, dump.json and log.txt.
std::string Command(const GameRun& r, const std::string& args, bool screenshot = true) {
    std::string env, size;
    if (r.screen.fullscreen)
        env = "STEPBACK_DISPLAY=xvfb STEPBACK_SCREEN=" + std::to_string(r.screen.width) + "x" +
              std::to_string(r.screen.height) + " ";
    else
        size = " --window-size " + std::to_string(r.screen.width) + "x" + std::to_string(r.screen.height);
    return env + "\"" + WITH_DISPLAY + "\" \"" + STEPBACK_BIN + "\" --data-dir " + Quoted(r.dir / "data") +
           " --seed 7" + (screenshot ? " --screenshot " + Quoted(r.dir / "shot.png") : "") + " --dump " + Quoted(r.dir / "dump.json") +
           (r.screen.fullscreen ? " --fullscreen" : "") + size + " " + args + " > " + Quoted(r.dir / "log.txt") +
           " 2>&1";
}

// Runs every command at once; true when all exited 0.
bool RunAll(const std::vector<std::string>& commands) {
    std::string all;
    for (std::size_t i = 0; i < commands.size(); ++i) all += "(" + commands[i] + ") & p" + std::to_string(i) + "=$!; ";
    all += "ok=0; ";
    for (std::size_t i = 0; i < commands.size(); ++i) all += "wait $p" + std::to_string(i) + " || ok=1; ";
    all += "exit $ok";
    return std::system(all.c_str()) == 0;
}

fs::path WorkDir(const std::string& name) {
    fs::path d = fs::path(TEST_WORK_DIR) / ("screen_" + std::to_string(::getpid())) / name;
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

struct Picture {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;  // top row first
    const unsigned char* At(int x, int y) const { return &rgb[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 3]; }
};

Picture Load(const fs::path& p) {
    Picture pic;
    int n = 0;
    unsigned char* px = stbi_load(p.c_str(), &pic.w, &pic.h, &n, 3);
    if (px) {
        pic.rgb.assign(px, px + std::size_t(pic.w) * std::size_t(pic.h) * 3);
        stbi_image_free(px);
    }
    return pic;
}

const json* FindObject(const json& dump, const std::string& path) {
    for (const json& o : dump["objects"])
        if (o["path"] == path) return &o;
    return nullptr;
}

const json* FindComponent(const json& dump, const std::string& type) {
    for (const json& o : dump["objects"])
        for (const json& c : o["components"])
            if (c["$type"] == type) return &c;
    return nullptr;
}

// Everything a run on one screen must show.
void CheckRun(const GameRun& r) {
    SCOPED_TRACE(r.screen.Name());
    const Area area = PlayAreaOf(r.screen);
    const Layout l(area);
    const Picture shot = Load(r.dir / "shot.png");
    ASSERT_EQ(shot.w, r.screen.width) << ReadFile(r.dir / "log.txt");
    ASSERT_EQ(shot.h, r.screen.height);

    // Nothing is black: every 24-pixel block of the screen holds some colour.
    int blackBlocks = 0;
    for (int by = 0; by + 24 <= shot.h; by += 24)
        for (int bx = 0; bx + 24 <= shot.w; bx += 24) {
            bool lit = false;
            for (int y = by; y < by + 24 && !lit; y += 2)
                for (int x = bx; x < bx + 24 && !lit; x += 2) lit = *std::max_element(shot.At(x, y), shot.At(x, y) + 3) > 12;
            blackBlocks += lit ? 0 : 1;
        }
    EXPECT_EQ(blackBlocks, 0);

    // Bars: one flat colour on both sides of the play area, and the game's own picture inside.
    if (area.x > 0) {
        const unsigned char* bar = shot.At(0, 0);
        int off = 0;
        for (int y = 0; y < shot.h; y += 7)
            for (int x : {0, area.x - 1, area.x + area.width, shot.w - 1})
                off += std::equal(bar, bar + 3, shot.At(x, y)) ? 0 : 1;
        EXPECT_EQ(off, 0) << "the bars are not one colour";
        int inside = 0;
        for (int y = 0; y < shot.h; y += 7)
            inside += std::equal(bar, bar + 3, shot.At(area.x + area.width / 2, y)) ? 0 : 1;
        EXPECT_GT(inside, shot.h / 7 / 2) << "the middle of the screen shows the bar colour";
    }

    const json dump = json::parse(ReadFile(r.dir / "dump.json"), nullptr, false);
    ASSERT_FALSE(dump.is_discarded());
    // The plate and the retry button where the layout puts them (play-area pixels).
    struct Expect { const char* path; double x, y; };
    for (const Expect& e : {Expect{"/Canvas/MainUi/NumberBacking", l.PlateX(), l.PlateY()},
                            Expect{"/Canvas/MainUi/RetryButton", l.RetryX(), l.RetryY()}}) {
        const json* o = FindObject(dump, e.path);
        ASSERT_NE(o, nullptr) << e.path;
        EXPECT_NEAR((*o)["position"][0].get<double>(), e.x, 1.0) << e.path;
        EXPECT_NEAR((*o)["position"][1].get<double>(), e.y, 1.0) << e.path;
    }
    const json* game = FindComponent(dump, "InGameManager");
    ASSERT_NE(game, nullptr);
    EXPECT_EQ((*game)["m_curGameState"], "Start");
    if (r.tap == Tap::CardOk) {
        // The tap on OK closed the card and play began.
        const json* card = FindObject(dump, "/Canvas/TutRoot/Tut0");
        ASSERT_NE(card, nullptr);
        EXPECT_FALSE((*card)["activeInHierarchy"].get<bool>()) << "the tap missed the card's OK";
    } else {
        // The stage's start sends one try; a retry press sends two more.
        const std::string events = ReadFile(r.dir / "data" / "events.jsonl");
        int tries = 0;
        for (std::size_t at = events.find("\"name\":\"try\""); at != std::string::npos;
             at = events.find("\"name\":\"try\"", at + 1))
            ++tries;
        EXPECT_EQ(tries, 3) << "the tap missed the retry button";
    }
}

GameRun Prepare(const Screen& s, Tap tap) {
    GameRun r{s, WorkDir(s.Name()), tap};
    WriteTapScript(r.dir / "taps.json", Layout(PlayAreaOf(s)), tap);
    return r;
}

// A retry starts the attempt again as a stage entry does, with the camera's intro: the run goes on
// until that is over and the stage is in play again.
std::string TapArgs(const GameRun& r) {
    return std::string(r.tap == Tap::CardOk ? "--stage 1 --frames 290" : "--stage 3 --frames 420") + " --input " +
           Quoted(r.dir / "taps.json");
}

// Mean difference (0..255) between a 9 : 16 play area of `shot` and the 540 x 960 `reference`,
// sampled at the reference's pixels.
double MeanDifference(const Picture& shot, const Area& area, const Picture& reference) {
    double sum = 0.0;
    int n = 0;
    for (int y = 0; y < reference.h; y += 3)
        for (int x = 0; x < reference.w; x += 3) {
            int sx = area.x + int((x + 0.5) * area.width / reference.w);
            int sy = int((y + 0.5) * area.height / reference.h);
            for (int c = 0; c < 3; ++c) sum += std::abs(int(shot.At(sx, sy)[c]) - int(reference.At(x, y)[c]));
            n += 3;
        }
    return sum / n;
}

}  // namespace

TEST(ScreenSize, FullScreenShowsTheWholeGameOnEveryScreen) {
    // The 540 x 960 window is the picture the layout was made on; a 9 : 16 play area of any
    // size shows the same picture, only larger.
    const Screen reference{540, 960, false};
    const std::vector<Screen> screens = {{540, 960, true}, {1080, 1920, true}, {1080, 2340, true}, {1920, 1080, true}};
    std::vector<GameRun> runs;
    std::vector<std::string> commands;
    for (const Screen& s : screens) runs.push_back(Prepare(s, Tap::Retry));
    runs.push_back(Prepare(reference, Tap::Retry));
    for (const GameRun& r : runs) commands.push_back(Command(r, TapArgs(r)));
    ASSERT_TRUE(RunAll(commands)) << ReadFile(runs.front().dir / "log.txt");

    const Picture ref = Load(runs.back().dir / "shot.png");
    ASSERT_EQ(ref.w, 540);
    for (const GameRun& r : runs) {
        CheckRun(r);
        const Area area = PlayAreaOf(r.screen);
        if (area.width * 16 == area.height * 9 || r.screen.width > r.screen.height) {
            const double diff = MeanDifference(Load(r.dir / "shot.png"), area, ref);
            EXPECT_LT(diff, 6.0) << r.screen.Name() << " does not show the reference picture";
        }
    }
    fs::remove_all(runs.front().dir.parent_path());
}

TEST(ScreenSize, WindowsOfAnyShapeShowTheWholeGame) {
    std::vector<GameRun> runs = {Prepare({1920, 1080, false}, Tap::CardOk), Prepare({1080, 1920, false}, Tap::CardOk),
                                 Prepare({1080, 2340, false}, Tap::CardOk)};
    std::vector<std::string> commands;
    for (const GameRun& r : runs) commands.push_back(Command(r, TapArgs(r)));
    // And the start scene, the first scene of a normal start: its splash is scaled for the tall
    // window when it is created, before any frame has run (the dump of a run of no frames).
    const GameRun splash{{1080, 2340, false}, WorkDir("splash"), Tap::Retry};
    commands.push_back(Command(splash, "--frames 0", false));
    ASSERT_TRUE(RunAll(commands)) << ReadFile(runs.front().dir / "log.txt") << ReadFile(splash.dir / "log.txt");
    for (const GameRun& r : runs) CheckRun(r);
    const json dump = json::parse(ReadFile(splash.dir / "dump.json"), nullptr, false);
    ASSERT_FALSE(dump.is_discarded());
    const json* picture = FindObject(dump, "/Canvas/Splash");
    ASSERT_NE(picture, nullptr);
    EXPECT_NEAR((*picture)["localScale"][0].get<double>(), 0.9, 1e-4);
    fs::remove_all(runs.front().dir.parent_path());
}

TEST(ScreenSize, AStageSolutionClearsInFullScreen) {
    // Pointer scripts are fractions of the play area: the shipped solution plays the same on a
    // 1080 x 1920 screen as in the 540 x 960 window it was made in.
    const GameRun r{{1080, 1920, true}, WorkDir("solution"), Tap::Retry};
    const std::string solution = std::string(STAGE_ASSET_DIR) + "/stages/solutions/stage03.json";
    ASSERT_TRUE(RunAll({Command(r, "--stage 3 --frames 330 --input \"" + solution + "\"")}))
        << ReadFile(r.dir / "log.txt");
    const json dump = json::parse(ReadFile(r.dir / "dump.json"), nullptr, false);
    ASSERT_FALSE(dump.is_discarded());
    const json* game = FindComponent(dump, "InGameManager");
    ASSERT_NE(game, nullptr);
    EXPECT_EQ((*game)["m_realStageNum"], 4) << "stage 3 was not cleared";
    fs::remove_all(r.dir.parent_path());
}
