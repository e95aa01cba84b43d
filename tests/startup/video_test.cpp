// Real decoding of the promotional clips made at build time, and the player that shows them.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/Log.h"
#include "engine/render/Texture.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RegisterUiTypes.h"
#include "engine/video/RegisterVideoTypes.h"
#include "engine/video/VideoClipLibrary.h"
#include "engine/video/VideoDecoder.h"
#include "engine/video/VideoPlayer.h"

namespace {

std::string ClipPath(const std::string& name) { return std::string(STEPBACK_VIDEO_DIR) + "/" + name + ".mp4"; }

// A cheap fingerprint of a frame, to tell frames apart.
std::uint64_t Hash(const engine::Texture& t) {
    std::uint64_t h = 1469598103934665603ull;
    const std::size_t n = std::size_t(t.width()) * std::size_t(t.height()) * 4;
    for (std::size_t i = 0; i < n; i += 7) h = (h ^ t.data()[i]) * 1099511628211ull;
    return h;
}

TEST(VideoDecoder, DecodesEveryFrameOfAGeneratedClipAtItsSize) {
    engine::VideoDecoder d;
    std::string error;
    ASSERT_TRUE(d.Open(ClipPath("promo_0"), error)) << error;
    EXPECT_EQ(d.width(), 240);
    EXPECT_EQ(d.height(), 240);
    EXPECT_NEAR(d.frameRate(), 24.0, 0.01);
    engine::Texture tex;
    double at = -1.0, last = -1.0;
    int frames = 0;
    std::set<std::uint64_t> distinct;
    while (d.NextFrame(tex, at)) {
        ASSERT_EQ(tex.width(), 240);
        ASSERT_EQ(tex.height(), 240);
        EXPECT_GT(at, last);
        last = at;
        distinct.insert(Hash(tex));
        ++frames;
    }
    EXPECT_EQ(frames, 48);
    EXPECT_EQ(d.CountFrames(), 48);
    ASSERT_TRUE(d.NextFrame(tex, at)) << "counting leaves the decoder on the first frame";
    EXPECT_NEAR(at, 0.0, 1e-6);
    EXPECT_GT(distinct.size(), 40u);  // the ball moves: frames differ
    // The sky is light blue at the top of the picture (texture rows run bottom to top).
    const engine::Color top = tex.GetPixel(8, 236);
    EXPECT_GT(top.b, 0.8f);
    EXPECT_GT(top.b, top.r);
    ASSERT_TRUE(d.Rewind());
    ASSERT_TRUE(d.NextFrame(tex, at));
    EXPECT_NEAR(at, 0.0, 1e-6);
}

// The stage solver forks worker processes with the game's clip open; each process must read
// the file at its own position, not at an offset it shares with the others.
TEST(VideoDecoder, AForkedCopyReadsTheClipIndependently) {
    engine::log::Capture cap;
    engine::VideoDecoder d;
    std::string error;
    ASSERT_TRUE(d.Open(ClipPath("promo_2"), error)) << error;
    engine::Texture tex;
    double at = 0.0;
    ASSERT_TRUE(d.NextFrame(tex, at));
    auto rest = [&] {
        int n = 0;
        while (d.NextFrame(tex, at)) ++n;
        return n;
    };
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) ::_exit(rest() == 47 ? 0 : 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the child did not read the whole clip";
    // The child has read to the end; the parent still reads its own way.
    EXPECT_EQ(rest(), 47);
    for (const auto& line : cap.Lines()) EXPECT_EQ(line.text.find("video decoder"), std::string::npos) << line.text;
}

TEST(VideoDecoder, RefusesFilesThatAreNoVideo) {
    engine::VideoDecoder d;
    std::string error;
    EXPECT_FALSE(d.Open(std::string(STEPBACK_VIDEO_DIR) + "/missing.mp4", error));
    EXPECT_NE(error.find("missing.mp4"), std::string::npos);
    error.clear();
    EXPECT_FALSE(d.Open(std::string(STEPBACK_ASSET_DIR) + "/resources/VideoList.json", error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(d.isOpen());
}

TEST(VideoPlayer, PlaysIntoItsRawImageLoopsAndStops) {
    engine::log::SetStderr(false);
    engine::RegisterUiTypes();
    engine::RegisterVideoTypes();
    engine::VideoClipLibrary::Get().SetDirectory(STEPBACK_VIDEO_DIR);
    std::string error;
    engine::VideoClip* clip = engine::VideoClipLibrary::Get().Find("promo_1", error);
    ASSERT_NE(clip, nullptr) << error;
    EXPECT_EQ(engine::VideoClipLibrary::Get().Find("../promo_1", error), nullptr);

    engine::World w;
    engine::GameObject& o = w.scene().CreateObject("Promo");
    auto* image = o.AddComponent<engine::RawImage>();
    auto* vp = o.AddComponent<engine::VideoPlayer>();
    vp->target = image;
    vp->SetClip(clip);
    vp->Play();
    EXPECT_TRUE(vp->isPlaying());
    EXPECT_EQ(vp->frame(), 1);
    ASSERT_EQ(image->texture, &vp->texture());
    EXPECT_EQ(image->texture->width(), 240);

    // 1 s at 60 frames a second shows 24 frames of a 24 fps clip.
    for (int i = 0; i < 60; ++i) w.Tick(1.f / 60.f);
    EXPECT_GE(vp->frame(), 24);
    EXPECT_LE(vp->frame(), 26);
    // Past its 2 s end it starts over.
    for (int i = 0; i < 90; ++i) w.Tick(1.f / 60.f);
    EXPECT_TRUE(vp->isPlaying());
    EXPECT_LT(vp->frame(), 48);
    vp->Stop();
    EXPECT_FALSE(vp->isPlaying());
    EXPECT_EQ(vp->frame(), 0);
    // A time-scale pause of the game does not freeze a clip.
    w.time.timeScale = 0.f;
    vp->Play();
    for (int i = 0; i < 30; ++i) w.Tick(1.f / 60.f);
    EXPECT_GE(vp->frame(), 12);
}

// Pixels are decoded only for a picture drawn on screen, and then the frame the clock says is
// due, whatever the frame times: the texture at each step holds exactly that clip frame.
TEST(VideoPlayer, DecodesOnlyWhatIsDrawnAndAlwaysTheFrameThatIsDue) {
    engine::log::SetStderr(false);
    engine::RegisterUiTypes();
    engine::RegisterVideoTypes();
    engine::VideoClipLibrary::Get().SetDirectory(STEPBACK_VIDEO_DIR);
    std::string error;
    engine::VideoClip* clip = engine::VideoClipLibrary::Get().Find("promo_1", error);
    ASSERT_NE(clip, nullptr) << error;
    std::vector<std::uint64_t> reference;
    {
        engine::VideoDecoder d;
        ASSERT_TRUE(d.Open(clip->path, error)) << error;
        engine::Texture t;
        double at = 0.0;
        while (d.NextFrame(t, at)) reference.push_back(Hash(t));
    }
    ASSERT_EQ(reference.size(), 48u);

    engine::World w;
    engine::GameObject& o = w.scene().CreateObject("Promo");
    auto* rt = o.AddComponent<engine::RectTransform>();
    auto* image = o.AddComponent<engine::RawImage>();
    auto* vp = o.AddComponent<engine::VideoPlayer>();
    vp->target = image;
    vp->SetClip(clip);
    vp->Play();
    ASSERT_EQ(vp->frameCount(), 48);
    // Populate is what the interface overlay calls for a visible picture; its rectangle is in
    // screen pixels here (the object has no canvas above it).
    std::vector<engine::Quad2D> quads;
    auto draw = [&](engine::UiRect r) {
        quads.clear();
        image->Populate(*rt, r, engine::Color(1.f), quads);
    };
    const engine::UiRect onScreen{{100.f, 100.f}, {240.f, 240.f}};
    const engine::UiRect offScreen{{-400.f, 100.f}, {240.f, 240.f}};

    for (int i = 0; i < 90; ++i) w.Tick(1.f / 60.f);  // nobody draws it: a headless run
    EXPECT_EQ(vp->framesDecoded(), 0);
    EXPECT_GT(vp->frame(), 30) << "the clip's clock runs on all the same";
    draw(offScreen);
    EXPECT_EQ(vp->framesDecoded(), 0) << "off screen";
    image->color.a = 0.f;
    draw(onScreen);
    EXPECT_EQ(vp->framesDecoded(), 0) << "fully transparent";
    image->color.a = 1.f;

    // Uneven frame times, a long hitch among them, over two loops of the clip.
    const float steps[] = {1.f / 60.f, 1.f / 30.f, 0.007f, 0.25f, 1.f / 60.f, 0.04f, 1.f / 144.f};
    for (int i = 0; i < 200; ++i) {
        w.Tick(steps[i % 7]);
        draw(onScreen);
        ASSERT_GE(vp->frame(), 1);
        ASSERT_EQ(Hash(vp->texture()), reference[std::size_t(vp->frame() - 1)]) << "step " << i << ", frame " << vp->frame();
    }
    EXPECT_GT(vp->framesDecoded(), 48);
    // Drawn twice in one frame: decoded once.
    const long long decoded = vp->framesDecoded();
    draw(onScreen);
    EXPECT_EQ(vp->framesDecoded(), decoded);

    // Hidden for a while, then shown again: straight on the frame that is due now.
    for (int i = 0; i < 137; ++i) w.Tick(1.f / 60.f);
    draw(onScreen);
    EXPECT_EQ(Hash(vp->texture()), reference[std::size_t(vp->frame() - 1)]);
    EXPECT_EQ(vp->framesDecoded(), decoded + 1);

    // A clip that does not loop stops on its last frame.
    vp->Stop();
    vp->isLooping = false;
    vp->Play();
    for (int i = 0; i < 200; ++i) {
        w.Tick(1.f / 50.f);
        draw(onScreen);
    }
    EXPECT_FALSE(vp->isPlaying());
    EXPECT_EQ(vp->frame(), 48);
    EXPECT_EQ(Hash(vp->texture()), reference.back());
}

}  // namespace
