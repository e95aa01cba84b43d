// A process that draws and sounds nothing (a headless run, the solver, whose every forked try
// copies the memory map) must not load the video libraries or the sound mixer. This program
// links neither (the clip maker's tests, which link libav, live elsewhere).
#include <gtest/gtest.h>

#include <link.h>

#include <cstring>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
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

bool Loaded(const char* library) {
    struct Search {
        const char* name;
        bool found = false;
    } search{library};
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            auto* s = static_cast<Search*>(data);
            if (info->dlpi_name && std::strstr(info->dlpi_name, s->name)) s->found = true;
            return 0;
        },
        &search);
    return search.found;
}
bool VideoLibraryLoaded() { return Loaded("libavcodec"); }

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

// Sounds played on the null backend keep their timing and never open the mixer; a device
// backend opens it when it starts.
TEST(AudioSystem, TheNullBackendLoadsNoMixer) {
    ASSERT_FALSE(Loaded("SDL2_mixer")) << "this program must start without the mixer";
    engine::World w;
    auto& audio = w.AddSubsystem<engine::AudioSystem>(w);
    engine::AudioClip clip("tone", 1, 8000, std::vector<std::int16_t>(8000, 100));
    engine::GameObject& o = w.scene().CreateObject("Speaker");
    auto* source = o.AddComponent<engine::AudioSource>();
    source->clip = &clip;
    source->Play();
    for (int i = 0; i < 30; ++i) w.Tick(1.f / 60.f);
    EXPECT_FALSE(audio.hasDevice());
    EXPECT_TRUE(source->isPlaying());
    EXPECT_FALSE(Loaded("SDL2_mixer"));
    {
        engine::SdlAudioBackend device(engine::SdlAudioBackend::Config{});
        EXPECT_TRUE(Loaded("SDL2_mixer")) << device.error();
    }
}

}  // namespace
