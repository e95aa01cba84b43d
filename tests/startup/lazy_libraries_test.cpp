// A process that draws and sounds nothing (a headless run, the solver, whose every forked try
// copies the memory map) must not load the video libraries or the sound mixer. This program
// links neither (the clip maker's tests, which link libav, live elsewhere), nor is libcurl
// loaded before the first HTTP request.
#include <gtest/gtest.h>

#include <link.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/net/NetSystem.h"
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

// A loopback port nobody listens on: bound, then closed.
int ClosedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    int port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    if (fd >= 0) ::close(fd);
    return port;
}

// A world that runs its network system but sends nothing never maps libcurl or the TLS
// libraries under it (whose fork handlers every solver try would run); the first request opens
// it and the transfer runs through it.
TEST(HttpClient, AWorldThatSendsNothingLoadsNoLibcurl) {
    for (const char* lib : {"libcurl", "libgnutls", "libp11-kit"})
        ASSERT_FALSE(Loaded(lib)) << lib << ": this program must start without it";
    engine::World w;
    auto& net = engine::net::NetSystem::Of(w);
    for (int i = 0; i < 30; ++i) w.Tick(1.f / 60.f);
    EXPECT_FALSE(Loaded("libcurl"));

    const int port = ClosedPort();
    ASSERT_NE(port, 0);
    engine::net::HttpRequest request;
    request.url = "http://127.0.0.1:" + std::to_string(port) + "/";
    request.timeoutSeconds = 5.0;
    std::optional<engine::net::HttpResponse> got;
    net.http().Send(request, [&](const engine::net::HttpResponse& r) { got = r; });
    EXPECT_TRUE(Loaded("libcurl"));
    for (int i = 0; i < 5000 && !got; ++i) {
        w.Tick(1.f / 60.f);
        ::usleep(1000);
    }
    ASSERT_TRUE(got);
    // Refused by the closed port, reported by libcurl itself, not by a client that failed to start.
    EXPECT_TRUE(got->networkError);
    EXPECT_EQ(got->code, 0);
    EXPECT_EQ(got->error.find("could not start"), std::string::npos) << got->error;
    EXPECT_FALSE(got->error.empty());
}

}  // namespace
