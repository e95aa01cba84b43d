// A player that is never drawn (a headless run, the solver) must not load the video libraries.
// This program links none of them (the clip maker's tests, which do, live elsewhere).
#include <gtest/gtest.h>

#include <link.h>

#include <cstring>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/Log.h"
#include "engine/render/Texture.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RegisterUiTypes.h"
#include "engine/video/RegisterVideoTypes.h"
#include "engine/video/VideoClipLibrary.h"
#include "engine/video/VideoPlayer.h"

namespace {

bool VideoLibraryLoaded() {
    bool found = false;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            if (info->dlpi_name && std::strstr(info->dlpi_name, "libavcodec")) *static_cast<bool*>(data) = true;
            return 0;
        },
        &found);
    return found;
}

// A playing clip nobody draws (a headless run, the solver) keeps its frame clock from the header
// alone and never loads the video libraries; the first draw opens them and shows the due frame.
TEST(VideoPlayer, AnUndrawnPlayerLoadsNoVideoLibrary) {
    ASSERT_FALSE(VideoLibraryLoaded()) << "this program must start without the video libraries";
    engine::log::SetStderr(false);
    engine::RegisterUiTypes();
    engine::RegisterVideoTypes();
    engine::VideoClipLibrary::Get().SetDirectory(STEPBACK_VIDEO_DIR);
    std::string error;
    engine::VideoClip* clip = engine::VideoClipLibrary::Get().Find("promo_1", error);
    ASSERT_NE(clip, nullptr) << error;
    engine::World w;
    engine::GameObject& o = w.scene().CreateObject("Promo");
    auto* image = o.AddComponent<engine::RawImage>();
    auto* vp = o.AddComponent<engine::VideoPlayer>();
    vp->target = image;
    vp->SetClip(clip);
    vp->Play();
    for (int i = 0; i < 75; ++i) w.Tick(1.f / 60.f);
    EXPECT_EQ(vp->frameCount(), 48);
    EXPECT_EQ(vp->frame(), 31);  // 1.25 s of a 24 fps clip
    EXPECT_EQ(vp->texture().width(), 240);
    EXPECT_FALSE(VideoLibraryLoaded());
    EXPECT_EQ(vp->framesDecoded(), 0);

    vp->texture().PrepareForDraw();
    EXPECT_EQ(vp->framesDecoded(), 1);
    EXPECT_TRUE(VideoLibraryLoaded());
}

}  // namespace
