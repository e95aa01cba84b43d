// The whole generated sound set, as the game will load it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "WavCheck.h"
#include "sfx/SoundGenerator.h"

namespace fs = std::filesystem;
using sfx::SoundGenerator;

namespace {

// The game's one-off effect ids, in the order of their values.
const std::vector<std::string> kEffectNames = {
    "Button",       "NewChapter", "Door_Open",    "Door_Close",   "Canon",        "Exit",
    "skill2",       "Clock",      "WithClock",    "PlayerDie",    "PlayerAppear", "Fail",
    "StandAppear1", "StandAppear2", "StandAppear2With", "Lever",  "SwitchFake",   "None"};
// Effect source slots 0..13 form the row the game plays by index.
constexpr int kSlotCount = 14;

// A joint between the end and the start is judged by the second difference across it: a smooth
// waveform has small ones, a jump (or a kink) gives one far outside what the track has inside.
struct Seam {
    double worstAtJoint = 0.0;  // largest |second difference| across the joint, any channel
    double typical = 0.0;       // 99.9th percentile of |second difference| inside the track
};

Seam measureSeam(const WavCheck& w) {
    Seam s;
    std::vector<double> inside;
    for (const auto& ch : w.samples) {
        const std::size_t n = ch.size();
        auto at = [&](long i) { return static_cast<double>(ch[static_cast<std::size_t>((i + static_cast<long>(n)) % static_cast<long>(n))]); };
        for (long i : {-1L, 0L}) {  // centred on the last sample and on the first one
            const double d2 = at(i + 1) - 2.0 * at(i) + at(i - 1);
            s.worstAtJoint = std::max(s.worstAtJoint, std::fabs(d2));
        }
        for (std::size_t i = 1; i + 1 < n; ++i)
            inside.push_back(std::fabs(static_cast<double>(ch[i + 1]) - 2.0 * ch[i] + ch[i - 1]));
    }
    const std::size_t k = inside.size() * 999 / 1000;
    std::nth_element(inside.begin(), inside.begin() + static_cast<long>(k), inside.end());
    s.typical = inside[k];
    return s;
}

double windowRmsDb(const std::vector<std::int16_t>& ch, std::size_t from, std::size_t count) {
    double sum = 0.0;
    for (std::size_t i = from; i < from + count; ++i) sum += (ch[i] / 32768.0) * (ch[i] / 32768.0);
    return 10.0 * std::log10(sum / static_cast<double>(count) + 1e-20);
}

// Level change over a quarter second on each side of a point, at the loop joint and at every
// twentieth of a second inside the track.
struct LevelSteps {
    double atJoint = 0.0;
    double largestInside = 0.0;
};

LevelSteps measureLevelSteps(const std::vector<std::int16_t>& ch) {
    const std::size_t window = 44100 / 4, hop = 44100 / 20;
    LevelSteps s;
    s.atJoint = windowRmsDb(ch, 0, window) - windowRmsDb(ch, ch.size() - window, window);
    for (std::size_t t = window; t + window <= ch.size(); t += hop)
        s.largestInside =
            std::max(s.largestInside, std::fabs(windowRmsDb(ch, t, window) - windowRmsDb(ch, t - window, window)));
    return s;
}

class GeneratedSounds : public testing::Test {
protected:
    static void SetUpTestSuite() {
        root_ = fs::temp_directory_path() / ("sfxgen_test_" + std::to_string(::getpid()));
        fs::remove_all(root_);
        SoundGenerator::generateAll(root_ / "a");
        manifest_ = nlohmann::json::parse(std::ifstream(root_ / "a" / SoundGenerator::kManifestName));
    }
    static void TearDownTestSuite() { fs::remove_all(root_); }

    static fs::path dir() { return root_ / "a"; }

    // Every clip file the manifest names, with the kind it is listed under.
    static std::vector<std::pair<std::string, std::string>> listedFiles() {
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& e : manifest_["effects"]) out.emplace_back("effect", e["file"]);
        for (const auto& s : manifest_["slots"]) out.emplace_back("slot", s["file"]);
        out.emplace_back("music", manifest_["music"]["file"]);
        return out;
    }

    static inline fs::path root_;
    static inline nlohmann::json manifest_;
};

TEST_F(GeneratedSounds, TwoRunsWriteIdenticalBytes) {
    SoundGenerator::generateAll(root_ / "b");
    std::size_t compared = 0;
    for (const auto& entry : fs::directory_iterator(dir())) {
        const fs::path other = root_ / "b" / entry.path().filename();
        ASSERT_TRUE(fs::exists(other)) << other;
        EXPECT_TRUE(readBytes(entry.path()) == readBytes(other)) << entry.path().filename();
        ++compared;
    }
    EXPECT_EQ(compared, static_cast<std::size_t>(std::distance(fs::directory_iterator(root_ / "b"), {})));
}

TEST_F(GeneratedSounds, CheckedInManifestMatchesTheGenerator) {
    const char* assets = std::getenv("STEPBACK_ASSETS");
    ASSERT_NE(assets, nullptr) << "STEPBACK_ASSETS must point at the asset folder";
    std::ifstream f(fs::path(assets) / "sounds" / "manifest.json", std::ios::binary);
    ASSERT_TRUE(f) << "assets/sounds/manifest.json is missing";
    std::stringstream text;
    text << f.rdbuf();
    EXPECT_EQ(text.str(), SoundGenerator::manifestJson())
        << "regenerate assets/sounds/manifest.json with sfxgen";
}

TEST_F(GeneratedSounds, ManifestCoversEveryEffectIdAndSlotExactlyOnce) {
    const auto& effects = manifest_["effects"];
    ASSERT_EQ(effects.size(), kEffectNames.size());
    for (std::size_t i = 0; i < effects.size(); ++i) {
        EXPECT_EQ(effects[i]["id"], static_cast<int>(i));
        EXPECT_EQ(effects[i]["name"], kEffectNames[i]);
        EXPECT_EQ(effects[i]["file"], "effect_" + kEffectNames[i] + ".wav");
    }
    const auto& slots = manifest_["slots"];
    ASSERT_EQ(slots.size(), static_cast<std::size_t>(kSlotCount));
    for (int i = 0; i < kSlotCount; ++i) {
        EXPECT_EQ(slots[static_cast<std::size_t>(i)]["slot"], i);
        char prefix[16];
        std::snprintf(prefix, sizeof prefix, "slot_%02d_", i);
        EXPECT_EQ(slots[static_cast<std::size_t>(i)]["file"].get<std::string>().rfind(prefix, 0), 0u);
    }
    EXPECT_EQ(manifest_["music"]["file"], "music_main.wav");
    EXPECT_EQ(manifest_["sampleRate"], 44100);

    // Every file named is written, and nothing is written that the manifest does not name.
    std::set<std::string> named;
    for (const auto& [kind, file] : listedFiles()) EXPECT_TRUE(named.insert(file).second) << file << " listed twice";
    std::set<std::string> written;
    for (const auto& e : fs::directory_iterator(dir()))
        if (e.path().extension() == ".wav") written.insert(e.path().filename().string());
    EXPECT_EQ(named, written);
}

TEST_F(GeneratedSounds, EveryClipIsAValidAudibleUnclippedWav) {
    for (const auto& [kind, file] : listedFiles()) {
        SCOPED_TRACE(file);
        const WavCheck w = WavCheck::load(dir() / file);
        ASSERT_TRUE(w.ok) << w.error;
        EXPECT_EQ(w.sampleRate, 44100);
        EXPECT_EQ(w.bitsPerSample, 16);
        EXPECT_EQ(w.channels, kind == "music" ? 2 : 1);
        // Peaks sit at about -3 dBFS: loud enough, with headroom, and never at full scale.
        const double peakDb = 20.0 * std::log10(w.peak() / 32767.0);
        EXPECT_LT(w.peak(), 32767);
        EXPECT_NEAR(peakDb, SoundGenerator::kPeakDb, 0.5);
        EXPECT_GT(w.rmsDb(), -40.0) << "clip is close to silent";
        if (kind == "music") {
            EXPECT_GE(w.seconds(), 20.0);
            EXPECT_LE(w.seconds(), 40.0);
        } else {
            EXPECT_GE(w.seconds(), 0.1);
            EXPECT_LE(w.seconds(), 2.0);
            // One-offs start and end in silence, so starting or cutting them never clicks.
            const auto& s = w.samples[0];
            EXPECT_LE(std::abs(s.front()), 32) << "starts with a click";
            EXPECT_LE(std::abs(s.back()), 32) << "ends with a click";
        }
    }
}

TEST_F(GeneratedSounds, ClipsDoNotOutlastTheMomentsThatPlayThem) {
    struct Limit {
        const char* file;
        double maxSeconds;
        const char* why;
    };
    const Limit limits[] = {
        {"slot_07_rewind_clock.wav", 1.125, "the rewind clock hides 1.125 s after it starts"},
        {"slot_08_rewind_clock_warp.wav", 1.125, "played together with the clock"},
        {"slot_09_appear.wav", 0.4, "the pop-in scale tween takes 0.2 s"},
        {"effect_Button.wav", 0.3, "a UI click must not smear over the next press"},
        {"slot_00_switch.wav", 0.6, "the switch press tween takes 0.4 s"},
    };
    for (const Limit& l : limits) {
        const WavCheck w = WavCheck::load(dir() / l.file);
        ASSERT_TRUE(w.ok) << l.file << ": " << w.error;
        EXPECT_LE(w.seconds(), l.maxSeconds) << l.file << ": " << l.why;
    }
}

TEST_F(GeneratedSounds, MusicLoopJoinsItsEndToItsStart) {
    const WavCheck w = WavCheck::load(dir() / manifest_["music"]["file"].get<std::string>());
    ASSERT_TRUE(w.ok) << w.error;
    const Seam seam = measureSeam(w);
    EXPECT_LE(seam.worstAtJoint, 2.0 * seam.typical) << "typical " << seam.typical;

    // No fade, dip or swell at the loop point: the level step across it is within 1.5 dB of the
    // largest step the track makes anyway at its own bar lines (bass downbeats vary by chord).
    for (const auto& ch : w.samples) {
        const LevelSteps steps = measureLevelSteps(ch);
        EXPECT_LE(std::fabs(steps.atJoint), steps.largestInside + 1.5) << "step at the loop point " << steps.atJoint << " dB";
    }
    // The joint measure does see a bad loop: cutting the track short leaves a jump.
    WavCheck cut = w;
    for (auto& ch : cut.samples) ch.resize(ch.size() - 4321);
    const Seam bad = measureSeam(cut);
    EXPECT_GT(bad.worstAtJoint, 2.0 * bad.typical);
    // ... and the level measure sees a loop that fades out before it starts again.
    std::vector<std::int16_t> faded = w.samples[0];
    const std::size_t fade = 44100 / 2;
    for (std::size_t i = 0; i < fade; ++i) {
        auto& v = faded[faded.size() - fade + i];
        v = static_cast<std::int16_t>(v * (1.0 - static_cast<double>(i) / fade));
    }
    const LevelSteps fadedSteps = measureLevelSteps(faded);
    EXPECT_GT(std::fabs(fadedSteps.atJoint), fadedSteps.largestInside + 1.5);
}

}  // namespace
