// The cross-promotion button: its list, the shuffle with its ten-draw limit, the store link,
// and the link opener's refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/Log.h"
#include "engine/platform/UrlOpener.h"
#include "engine/render/RegisterRenderTypes.h"
#include "engine/scene/JsonFile.h"
#include "engine/ui/Button.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RegisterUiTypes.h"
#include "engine/video/RegisterVideoTypes.h"
#include "engine/video/VideoClipLibrary.h"
#include "engine/video/VideoPlayer.h"
#include "flow/CPButton.h"
#include "flow/CPVideoList.h"

namespace {

using Orvane::CPButton;
using Orvane::CPVideoList;

// Each test gets its own world and a link opener that only records, so a tap can be checked
// without leaving the process. The pointers and the picture list stay empty until MakeButton fills
// them.
class Promotion : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::SetStderr(false);
        engine::RegisterRenderTypes();
        engine::RegisterUiTypes();
        engine::RegisterVideoTypes();
        RegisterGameTypes();
        // Both folders are set before a list is read, because FromJson looks up each clip by name
        // and refuses the list when the clip is not there.
        engine::VideoClipLibrary::Get().SetDirectory(STEPBACK_VIDEO_DIR);
        CPVideoList::SetResourceDirectory(std::string(STEPBACK_ASSET_DIR) + "/resources");
        // Returning true tells the opener that the link was opened. The lambda writes into this
        // fixture's `opened`, so each test installs its own.
        engine::platform::UrlOpener::SetHandler([this](const std::string& url, std::string&) {
            opened.push_back(url);
            return true;
        });
        // A fixed seed makes the button draw the same entries on each run.
        w.random.Seed(99);
    }
    void TearDown() override {
        // The switch lives in a library object shared by the tests. Restoring it here also covers
        // a test that an ASSERT ended early. The clip folder needs no undoing, since SetUp sets it
        // each time.
        engine::VideoClipLibrary::Get().SetClipsEnabled(true);
    }

    // Uses EXPECT rather than ASSERT because gtest's fatal checks need a function returning void.
    // After a failure the list is still returned, with whatever had been read.
    static CPVideoList ListOf(const char* json) {
        CPVideoList list;
        std::string error;
        engine::Json j;
        EXPECT_TRUE(engine::JsonFile::Parse(json, "test.json", j, error)) << error;
        EXPECT_TRUE(CPVideoList::FromJson(j, "test.json", list, error)) << error;
        return list;
    }

    // A button with two pictures and a player; `list` null: the shipped "VideoList" resource.
    CPButton* MakeButton(CPVideoList* list) {
        engine::Scene& s = w.scene();
        // The button's first shuffle waits until the build ends. That lets _videoList be set after
        // AddComponent and still be the list the first draw uses.
        s.BeginBuild();
        engine::GameObject& root = s.CreateObject("CrossPromotion");
        vp = root.AddComponent<engine::VideoPlayer>();
        engine::GameObject& pic = s.CreateObject("Video", &root.transform());
        images.push_back(pic.AddComponent<engine::RawImage>());
        // Must come before the second picture is added, since back() has to be the "Video"
        // picture, not the frame.
        vp->target = images.back();
        images.push_back(s.CreateObject("Frame", &root.transform()).AddComponent<engine::RawImage>());
        button = s.CreateObject("Tap", &root.transform()).AddComponent<engine::Button>();
        CPButton* cp = root.AddComponent<CPButton>();
        cp->_videoList = list;
        s.EndBuild();
        return cp;
    }

    engine::World w;
    std::vector<std::string> opened;
    std::vector<engine::RawImage*> images;
    engine::VideoPlayer* vp = nullptr;
    engine::Button* button = nullptr;
};

TEST_F(Promotion, TheShippedListLoadsAndPlaysAClipOnEnable) {
    CPButton* cp = MakeButton(nullptr);
    ASSERT_NE(cp->_videoList, nullptr);
    EXPECT_EQ(cp->_videoList->list.size(), 3u);
    EXPECT_EQ(cp->_vp, vp);
    EXPECT_EQ(cp->_rawImages.size(), 2u);
    EXPECT_FALSE(cp->_isAndroid);
    EXPECT_FALSE(cp->hidden());
    EXPECT_TRUE(vp->isPlaying());
    // Which entry comes up depends on the draw, so the clip and the link are compared with the
    // entry at _mediaIndex, not with a fixed one.
    EXPECT_EQ(vp->clip(), cp->_videoList->list[std::size_t(cp->_mediaIndex)].videoClip);
    button->Press();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], cp->_videoList->getUrl(cp->_mediaIndex, false));
    // rfind with position 0 can match only at the start, so a result of 0 means the link begins
    // with this text.
    EXPECT_EQ(opened[0].rfind("https://apps.apple.com/", 0), 0u);
}

TEST_F(Promotion, OnlyEntriesWithALinkForThePlatformAreShown) {
    // With _isAndroid false only "b" fits: "a" has no iosUrl key and "c" has an empty one, and
    // both count as no link. So index 1 is the only one that may be shown.
    CPVideoList list = ListOf(R"({"type": "Orvane.CPVideoList", "list": [
        {"name": "a", "androidUrl": "https://play.example/a", "videoClip": "promo_0"},
        {"name": "b", "iosUrl": "https://apps.example/b", "videoClip": "promo_1"},
        {"name": "c", "iosUrl": "", "androidUrl": "https://play.example/c", "videoClip": "promo_2"}]})");
    CPButton* cp = MakeButton(&list);
    int shown = 0;
    for (int i = 0; i < 40; ++i) {
        cp->shuffleVideo();
        if (cp->hidden()) continue;  // nine empty draws in a row can happen
        ++shown;
        EXPECT_EQ(cp->_mediaIndex, 1);
        EXPECT_EQ(vp->clip()->name, "promo_1");
        EXPECT_TRUE(images[0]->enabled());
    }
    // Two of three entries miss, so nine misses in a row have a chance of (2/3)^9, about 0.026, or
    // roughly one shuffle in 40. A bound of 30 leaves wide room for that.
    EXPECT_GT(shown, 30);
}

TEST_F(Promotion, NoLinkForThePlatformHidesThePicturesAfterTheTenthDraw) {
    CPVideoList list = ListOf(R"({"type": "Orvane.CPVideoList", "list": [
        {"name": "a", "androidUrl": "https://play.example/a", "videoClip": "promo_0"},
        {"name": "b", "androidUrl": "https://play.example/b", "videoClip": "promo_1"}]})");
    const std::uint32_t seed = 4242;
    // Seeded before MakeButton, because enabling the button already draws. The replay below has to
    // start from the same state.
    w.random.Seed(seed);
    CPButton* cp = MakeButton(&list);
    EXPECT_TRUE(cp->hidden());
    for (engine::RawImage* img : images) EXPECT_FALSE(img->enabled());
    EXPECT_FALSE(vp->isPlaying());
    EXPECT_EQ(vp->clip(), nullptr);
    // Exactly ten draws were taken from the generator.
    engine::Random replay;
    replay.Seed(seed);
    int last = -1;
    for (int i = 0; i < 10; ++i) last = replay.Range(0, 2);
    EXPECT_EQ(cp->_mediaIndex, last);
    // The next numbers agree only if both generators have taken the same count of draws. A ninth
    // or an eleventh draw as the last one would put them out of step.
    EXPECT_EQ(w.random.Range(0, 1000), replay.Range(0, 1000));
    // A tap then finds the last drawn entry's empty link and opens nothing.
    button->Press();
    EXPECT_TRUE(opened.empty());
    // Coming back to the application shuffles again: the pictures are enabled first.
    cp->_isAndroid = true;
    w.SetFocused(true);
    EXPECT_FALSE(cp->hidden());
    for (engine::RawImage* img : images) EXPECT_TRUE(img->enabled());
    EXPECT_TRUE(vp->isPlaying());
}

TEST_F(Promotion, BrokenListsAreRefusedWithTheReason) {
    struct Case {
        const char* json;
        const char* says;
    };
    // Each text is well-formed JSON, so the refusal comes from FromJson and not from the parser.
    // `says` is a part of the message that must name the cause.
    const Case cases[] = {
        {R"({"type": "Something.Else", "list": []})", "not an Orvane.CPVideoList"},
        {R"({"list": []})", "not an Orvane.CPVideoList"},
        {R"({"type": "Orvane.CPVideoList", "list": {}})", "\"list\" must be a list"},
        {R"({"type": "Orvane.CPVideoList", "list": [{"iosUrl": 5}]})", "list[0]: \"iosUrl\" must be text"},
        {R"({"type": "Orvane.CPVideoList", "list": [{"videoClip": "nope"}]})", "no video clip \"nope\""},
    };
    for (const Case& c : cases) {
        engine::Json j;
        std::string error;
        ASSERT_TRUE(engine::JsonFile::Parse(c.json, "list.json", j, error));
        CPVideoList out;
        EXPECT_FALSE(CPVideoList::FromJson(j, "list.json", out, error)) << c.json;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        // The message must begin with the source name passed in, so that a reader knows which list
        // is broken.
        EXPECT_EQ(error.rfind("list.json", 0), 0u) << error;
    }
    std::string error;
    // A name that climbs out of the resource folder gives null, just like the missing one after
    // it.
    EXPECT_EQ(CPVideoList::LoadResource("../scenes/StartScene", error), nullptr);
    EXPECT_EQ(CPVideoList::LoadResource("NoSuchList", error), nullptr);
    EXPECT_NE(error.find("NoSuchList.json"), std::string::npos);
}

TEST_F(Promotion, WithClipsOffAListLoadsWithoutClipsAndStillLinks) {
    // Runs that go without clips (the stage solver) look for none on disk: a folder without
    // them is no error, and the tile keeps its still picture and its link.
    engine::VideoClipLibrary::Get().SetDirectory("/nonexistent/clip/folder");
    // Switched off before ListOf, because clips are looked up while the list is read.
    engine::VideoClipLibrary::Get().SetClipsEnabled(false);
    CPVideoList list = ListOf(R"({"type": "Orvane.CPVideoList", "list": [
        {"name": "a", "iosUrl": "https://apps.example/a", "videoClip": "promo_0"},
        {"name": "b", "iosUrl": "https://apps.example/b", "videoClip": "not_shipped"}]})");
    ASSERT_EQ(list.list.size(), 2u);
    // Even "not_shipped" is accepted here, although an unknown clip name makes FromJson refuse the
    // list while clips are on.
    for (const auto& v : list.list) EXPECT_EQ(v.videoClip, nullptr) << v.name;
    CPButton* cp = MakeButton(&list);
    EXPECT_FALSE(cp->hidden());
    for (engine::RawImage* img : images) EXPECT_TRUE(img->enabled());
    EXPECT_EQ(vp->clip(), nullptr);
    button->Press();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], cp->_videoList->getUrl(cp->_mediaIndex, false));

    // With clips on again, the same folder is the error it is.
    engine::VideoClipLibrary::Get().SetClipsEnabled(true);
    engine::Json j;
    std::string error;
    ASSERT_TRUE(engine::JsonFile::Parse(R"({"type": "Orvane.CPVideoList", "list": [{"videoClip": "promo_0"}]})",
                                        "list.json", j, error));
    CPVideoList out;
    EXPECT_FALSE(CPVideoList::FromJson(j, "list.json", out, error));
    EXPECT_NE(error.find("/nonexistent/clip/folder"), std::string::npos) << error;
}

TEST_F(Promotion, TheOpenerTakesOnlyPlainWebLinks) {
    struct Case {
        const char* url;
        bool opens;
    };
    const Case cases[] = {
        {"https://apps.apple.com/app/id1", true},
        {"HTTP://example.com/x?a=1&b=2", true},
        {"", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"--help", false},
        {"https://example.com/a b", false},
        {"https://example.com/\n", false},
        {"ftp://example.com", false},
    };
    for (const Case& c : cases) {
        opened.clear();
        std::string error;
        EXPECT_EQ(engine::platform::UrlOpener::Open(c.url, error), c.opens) << c.url;
        // A refused link must not reach the handler at all; returning false alone would not be
        // enough.
        EXPECT_EQ(opened.size(), c.opens ? 1u : 0u) << c.url;
        if (!c.opens) {
            EXPECT_FALSE(error.empty());
        }
    }
}

}  // namespace
