// The whole generated picture set, as the renderer's sprite loading will read it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <stb_image.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "art/ArtGenerator.h"

namespace fs = std::filesystem;
using art::ArtGenerator;

namespace {

// Generates the whole picture set once into a temporary folder, then checks what was written:
// bytes, manifest, sizes, transparency, colours and pivots. SetUpTestSuite parses the generated
// manifest and decodes each picture it lists into a map keyed by name, and the tests read both
// through the fixture's static members. Many checks loop over the manifest entries, so a newly
// listed picture is covered without touching the tests. The tests treat the shared state as
// read-only, so they don't depend on the order they run in. The repeat run writes to a sibling
// folder under the same root, and the suite's teardown removes both.
std::string readBytes(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// An empty px means that decoding failed. Otherwise it holds width * height * 4 bytes, and at()
// indexes it without a range check, so callers must keep x and y inside the picture.
struct Image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> px;  // RGBA, top row first
    const std::uint8_t* at(int x, int y) const { return &px[(static_cast<std::size_t>(y) * width + x) * 4]; }
};

// Asks stb for four channels whatever the file stores, so later loops can step by 4; the file's
// own channel count in n goes unused. A failed load returns an Image without pixels rather than
// failing here, and the tests detect that by px being empty.
Image decode(const fs::path& p) {
    Image img;
    int n = 0;
    stbi_uc* data = stbi_load(p.string().c_str(), &img.width, &img.height, &n, 4);
    if (!data) return img;
    img.px.assign(data, data + static_cast<std::size_t>(img.width) * img.height * 4);
    stbi_image_free(data);
    return img;
}

// Mean difference per channel (0..255) of two same-sized pictures, colour weighted by alpha.
double meanDifference(const Image& a, const Image& b) {
    // Weighting by alpha keeps colours hidden in clear pixels from counting as a difference. Both
    // buffers must have the same length, because only a's size bounds the loop. Opaque red against
    // opaque black differs by 255 in one of four channels, which gives 255 / 4 = 63.75 for that
    // pixel.
    double sum = 0;
    for (std::size_t i = 0; i < a.px.size(); i += 4) {
        for (int k = 0; k < 3; ++k) sum += std::fabs(a.px[i + k] * a.px[i + 3] / 255.0 - b.px[i + k] * b.px[i + 3] / 255.0);
        sum += std::fabs(double(a.px[i + 3]) - b.px[i + 3]);
    }
    return sum / (a.px.size());
}

// Averages brightness with the Rec. 709 weights, which add up to 1, so the result stays within
// 0..255. Alpha is ignored, so the colour of a clear pixel counts in full.
double meanLuminance(const Image& img) {
    double sum = 0;
    for (std::size_t i = 0; i < img.px.size(); i += 4)
        sum += 0.2126 * img.px[i] + 0.7152 * img.px[i + 1] + 0.0722 * img.px[i + 2];
    return sum / (img.px.size() / 4);
}

// Generating and decoding the set is done once per suite instead of once per test, which is why
// everything the tests share is static.
class GeneratedPictures : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The process id keeps test processes running at the same time out of each other's
        // folders. Clearing the folder first removes files left under a reused id, which the
        // directory listings below would otherwise count.
        root_ = fs::temp_directory_path() / ("stepback_artgen_" + std::to_string(::getpid()));
        fs::remove_all(root_);
        ArtGenerator::generateAll(root_ / "a");
        manifest_ = nlohmann::json::parse(readBytes(root_ / "a" / ArtGenerator::kManifestName));
        // Pictures are found through the manifest's file field, so a wrong file name shows up as
        // an empty Image under that entry's name.
        for (const auto& e : manifest_["textures"]) images_[e["name"]] = decode(root_ / "a" / e["file"].get<std::string>());
    }
    static void TearDownTestSuite() { fs::remove_all(root_); }

    // Uses at() so that an unknown name throws; operator[] would quietly insert an empty picture
    // and let loops over its pixels pass without checking anything.
    static const Image& image(const std::string& name) { return images_.at(name); }

    static inline fs::path root_;
    static inline nlohmann::json manifest_;
    static inline std::map<std::string, Image> images_;
};

// Walks the first folder and looks up each file in the second. That alone would miss files that
// only the second run wrote, so the final count compares the number of files in both.
TEST_F(GeneratedPictures, TwoRunsWriteIdenticalBytes) {
    ArtGenerator::generateAll(root_ / "b");
    std::size_t compared = 0;
    for (const auto& entry : fs::directory_iterator(root_ / "a")) {
        const fs::path other = root_ / "b" / entry.path().filename();
        ASSERT_TRUE(fs::exists(other)) << other;
        EXPECT_TRUE(readBytes(entry.path()) == readBytes(other)) << entry.path().filename();
        ++compared;
    }
    EXPECT_EQ(compared, static_cast<std::size_t>(std::distance(fs::directory_iterator(root_ / "b"), {})));
}

TEST_F(GeneratedPictures, CheckedInManifestMatchesTheGenerator) {
    const char* assets = std::getenv("STEPBACK_ASSETS");
    // Stops here when the variable is unset, because building a path from a null pointer is
    // undefined.
    ASSERT_NE(assets, nullptr) << "STEPBACK_ASSETS must point at the asset folder";
    const fs::path checkedIn = fs::path(assets) / "textures" / ArtGenerator::kManifestName;
    ASSERT_TRUE(fs::exists(checkedIn)) << checkedIn;
    EXPECT_EQ(readBytes(checkedIn), ArtGenerator::manifestJson())
        << "regenerate assets/textures/manifest.json with artgen";
    // Comparing the written manifest with the same string ties all three together: checked-in
    // copy, generated file and manifestJson().
    EXPECT_EQ(readBytes(root_ / "a" / ArtGenerator::kManifestName), ArtGenerator::manifestJson());
}

TEST_F(GeneratedPictures, EveryEntryIsAVisiblePngOfItsStatedSizeAndNothingElseIsWritten) {
    std::set<std::string> files;
    for (const auto& e : manifest_["textures"]) {
        const std::string name = e["name"];
        SCOPED_TRACE(name);
        EXPECT_EQ(e["file"], name + ".png");
        // insert() reports false in second when the file is already in the set, which catches a
        // duplicate entry.
        EXPECT_TRUE(files.insert(e["file"]).second) << "listed twice";
        const Image& img = image(name);
        ASSERT_FALSE(img.px.empty()) << "not a readable PNG";
        EXPECT_EQ(img.width, e["size"][0].get<int>());
        EXPECT_EQ(img.height, e["size"][1].get<int>());
        std::size_t visible = 0;
        std::set<std::uint32_t> shades;  // colour and alpha
        for (std::size_t i = 0; i < img.px.size(); i += 4) {
            // Alpha of 16 or less counts as invisible, so a faint haze can't satisfy the area
            // check. A 100 x 100 picture needs more than 40000 / 4 / 20 = 500 visible pixels.
            if (img.px[i + 3] > 16) ++visible;
            shades.insert(std::uint32_t(img.px[i]) << 24 | img.px[i + 1] << 16 | img.px[i + 2] << 8 | img.px[i + 3]);
        }
        // At least a twentieth of the picture shows something, and more than a flat fill.
        EXPECT_GT(visible, img.px.size() / 4 / 20);
        // This one picture is exempt from the shade count because a flat fill is acceptable for
        // it.
        if (name != "white_square") {
            EXPECT_GT(shades.size(), 16u) << "looks blank";
        }
    }
    // The reverse direction: each file on disk must be listed, with the manifest itself as the one
    // exception.
    for (const auto& entry : fs::directory_iterator(root_ / "a")) {
        const std::string f = entry.path().filename().string();
        if (f != ArtGenerator::kManifestName) {
            EXPECT_TRUE(files.count(f)) << f << " is not in the manifest";
        }
    }
}

TEST_F(GeneratedPictures, TheGameFindsEveryPictureItShowsByName) {
    // Names are checked in one direction only. The manifest may list more pictures than these, but
    // dropping or renaming one of these fails the test.
    const std::vector<std::string> needed = {
        "chapter_0", "chapter_1", "chapter_2", "chapter_3",
        "ui_vibrate_off", "ui_vibrate_on", "ui_music_off", "ui_music_on", "ui_sound_off", "ui_sound_on",
        "ui_settings", "ui_retry", "ui_skip", "ui_close", "ui_ok", "ui_panel",
        "title_step", "title_back", "ui_touch_to_start",
        "joystick_base", "joystick_knob", "arrow_direction", "clock_face", "clock_hand_hour", "clock_hand_minute",
        "tut_hand", "tut_arrow", "tut_spin_arrow", "tut_moving", "tut_rewind", "tut_great", "tut_figure",
        "tut_figure_ghost", "panel_fail", "fail_skeleton", "fail_title", "panel_chapter", "chapter_badge",
        "white_square", "particle_soft", "particle_sparkle", "particle_smoke", "character_face", "portal_swirl",
        "card_play", "card_lever", "card_cage", "card_blue_switch", "card_mine", "card_cannon", "card_cage_trap"};
    std::set<std::string> listed;
    for (const auto& e : manifest_["textures"]) listed.insert(e["name"]);
    for (const auto& n : needed) EXPECT_TRUE(listed.count(n)) << n;
}

TEST_F(GeneratedPictures, PivotsAndNineSliceBordersFitTheirPictures) {
    for (const auto& e : manifest_["textures"]) {
        SCOPED_TRACE(e["name"].get<std::string>());
        const int w = e["size"][0], h = e["size"][1];
        for (int k = 0; k < 2; ++k) {
            EXPECT_GE(e["pivot"][k].get<double>(), 0.0);
            EXPECT_LE(e["pivot"][k].get<double>(), 1.0);
        }
        EXPECT_GT(e["pixelsPerUnit"].get<double>(), 0.0);
        // Compares two booleans, so it fails both for a panel without borders and for another kind
        // that has them.
        EXPECT_EQ(e.contains("border"), e["kind"] == "panel") << "panels, and only panels, stretch in nine slices";
        if (!e.contains("border")) continue;
        // The border order is left, bottom, right, top. The strict comparisons below leave at
        // least one column and one row between the borders to stretch.
        const int l = e["border"][0], b = e["border"][1], r = e["border"][2], t = e["border"][3];
        EXPECT_LT(l + r, w);
        EXPECT_LT(b + t, h);
        // The slices between the borders are stretched sideways, so every row there must be one
        // colour across.
        const Image& img = image(e["name"]);
        // Column l is the first one past the left border and serves as the reference for its row.
        // One level of difference is tolerated per channel, and the first larger one ends the test
        // instead of reporting each pixel.
        for (int y = 0; y < h; ++y)
            for (int x = l + 1; x < w - r; ++x)
                for (int k = 0; k < 4; ++k)
                    ASSERT_LE(std::abs(img.at(x, y)[k] - img.at(l, y)[k]), 1) << "row " << y << " column " << x;
    }
}

TEST_F(GeneratedPictures, IconsHaveClearCornersAndSoftEdges) {
    int icons = 0;
    for (const auto& e : manifest_["textures"]) {
        if (e["kind"] != "icon") continue;
        ++icons;
        const std::string name = e["name"];
        SCOPED_TRACE(name);
        const Image& img = image(name);
        // Visits the four 3 x 3 corner blocks, starting at 0 and at size - 3 on each axis.
        for (int cy : {0, img.height - 3})
            for (int cx : {0, img.width - 3})
                for (int y = cy; y < cy + 3; ++y)
                    for (int x = cx; x < cx + 3; ++x) EXPECT_EQ(img.at(x, y)[3], 0) << x << "," << y;
        std::size_t partial = 0;
        // Starting at 3 and stepping by 4 reads just the alpha bytes. A picture 128 pixels wide
        // needs more than 128 partly clear pixels.
        for (std::size_t i = 3; i < img.px.size(); i += 4) partial += img.px[i] > 0 && img.px[i] < 255;
        EXPECT_GT(partial, static_cast<std::size_t>(img.width));  // anti-aliased outline all around
    }
    // Without this, a renamed kind would skip each entry and the test would pass having checked
    // nothing.
    EXPECT_GE(icons, 10);
}

TEST_F(GeneratedPictures, SwitchPicturesShowOnAndOffClearly) {
    for (const std::string sw : {"ui_vibrate", "ui_music", "ui_sound"}) {
        SCOPED_TRACE(sw);
        const Image& off = image(sw + "_off");
        const Image& on = image(sw + "_on");
        // meanDifference reads both buffers at the same index, so the sizes have to agree first.
        ASSERT_EQ(off.px.size(), on.px.size());
        EXPECT_GT(meanDifference(off, on), 20.0);
        // "On" is the teal of the rewind, "off" a grey: compare the face below the icon.
        const std::uint8_t* a = on.at(on.width / 2, on.height * 4 / 5);
        const std::uint8_t* b = off.at(off.width / 2, off.height * 4 / 5);
        EXPECT_GT(a[1] - a[0], 60) << "on should be teal";
        EXPECT_LT(std::abs(b[1] - b[0]), 20) << "off should be grey";
    }
}

TEST_F(GeneratedPictures, TheFourChapterPicturesDifferClearly) {
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j) {
            // Starting j at i + 1 compares each of the six pairs once.
            const Image& a = image("chapter_" + std::to_string(i));
            const Image& b = image("chapter_" + std::to_string(j));
            ASSERT_EQ(a.px.size(), b.px.size());
            EXPECT_GT(meanDifference(a, b), 25.0) << i << " vs " << j;
        }
    // The night forest is the dark one, the frozen valley the bright one.
    std::vector<double> lum;
    for (int i = 0; i < 4; ++i) lum.push_back(meanLuminance(image("chapter_" + std::to_string(i))));
    EXPECT_EQ(std::min_element(lum.begin(), lum.end()) - lum.begin(), 2);
    EXPECT_EQ(std::max_element(lum.begin(), lum.end()) - lum.begin(), 3);
}

TEST_F(GeneratedPictures, PivotsSitOnThePartThatTurnsOrPoints) {
    // Returns the highest alpha within reach pixels of the pivot, in a square of side 2 * reach +
    // 1 clipped to the picture. The name must be in the manifest, since the search result is
    // dereferenced unchecked.
    auto alphaAtPivot = [&](const std::string& name, int reach) {
        const auto& e = *std::find_if(manifest_["textures"].begin(), manifest_["textures"].end(),
                                      [&](const auto& t) { return t["name"] == name; });
        const Image& img = image(name);
        const int px = static_cast<int>(e["pivot"][0].get<double>() * img.width);
        // Pivots count up from the bottom while rows are stored top first, hence the flip: with
        // height 100 and pivot 0.25 the row is 100 - 1 - 25 = 74. A pivot of exactly 1 falls just
        // outside, so with reach 0 the loops find nothing and the result is 0.
        const int py = img.height - 1 - static_cast<int>(e["pivot"][1].get<double>() * img.height);
        int best = 0;
        for (int y = std::max(0, py - reach); y <= std::min(img.height - 1, py + reach); ++y)
            for (int x = std::max(0, px - reach); x <= std::min(img.width - 1, px + reach); ++x)
                best = std::max<int>(best, img.at(x, y)[3]);
        return best;
    };
    // The clock hands turn about a point on themselves, the fingertip touches the hand's path.
    EXPECT_EQ(alphaAtPivot("clock_hand_hour", 0), 255);
    EXPECT_EQ(alphaAtPivot("clock_hand_minute", 0), 255);
    EXPECT_EQ(alphaAtPivot("tut_hand", 4), 255);
    EXPECT_EQ(alphaAtPivot("tut_arrow", 4), 255);
}

TEST_F(GeneratedPictures, TheFaceTextureIsOpaqueSoTheBodyColourShowsThrough) {
    const Image& face = image("character_face");
    std::size_t dark = 0;
    for (std::size_t i = 0; i < face.px.size(); i += 4) {
        // Stops at the first pixel that isn't opaque, so a wrong alpha channel doesn't produce one
        // failure per pixel.
        ASSERT_EQ(face.px[i + 3], 255);
        dark += face.px[i] < 80;
    }
    EXPECT_GT(dark, 1000u);  // the eyes
    EXPECT_EQ(face.at(4, 4)[0], 255);  // white away from the features
}

}  // namespace
