// Cost of one promotional-clip frame: decoding a 240 x 240 MPEG-4 frame into the player's
// texture, as the cross-promotion button does on the main thread, and of a frame of the player.
#include <benchmark/benchmark.h>

#include <string>

#include "alloc_counter.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/Log.h"
#include "engine/render/Texture.h"
#include "engine/ui/RawImage.h"
#include "engine/video/VideoClipLibrary.h"
#include "engine/video/VideoDecoder.h"
#include "engine/video/VideoPlayer.h"

namespace {

void BM_VideoDecodeFrame(benchmark::State& state) {
    engine::VideoDecoder d;
    std::string error;
    if (!d.Open(std::string(STEPBACK_VIDEO_DIR) + "/promo_0.mp4", error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    engine::Texture tex;
    double at = 0.0;
    for (auto _ : state) {
        if (!d.NextFrame(tex, at)) {
            d.Rewind();
            d.NextFrame(tex, at);
        }
        benchmark::DoNotOptimize(tex.data());
    }
    state.counters["width"] = tex.width();
}
BENCHMARK(BM_VideoDecodeFrame);

// A 60 fps game frame with a playing 24 fps clip (a decode on about two frames in five).
void BM_VideoPlayerFrame(benchmark::State& state) {
    engine::log::SetStderr(false);
    engine::VideoClipLibrary::Get().SetDirectory(STEPBACK_VIDEO_DIR);
    std::string error;
    engine::VideoClip* clip = engine::VideoClipLibrary::Get().Find("promo_0", error);
    if (!clip) {
        state.SkipWithError(error.c_str());
        return;
    }
    engine::World w;
    engine::GameObject& o = w.scene().CreateObject("Promo");
    auto* vp = o.AddComponent<engine::VideoPlayer>();
    vp->target = o.AddComponent<engine::RawImage>();
    vp->SetClip(clip);
    vp->Play();
    for (int i = 0; i < 120; ++i) w.Tick(1.f / 60.f);  // a full loop first: buffers have grown
    const std::uint64_t before = AllocCount();
    std::uint64_t frames = 0;
    for (auto _ : state) {
        w.Tick(1.f / 60.f);
        ++frames;
    }
    state.counters["allocs_per_frame"] = double(AllocCount() - before) / double(frames ? frames : 1);
}
BENCHMARK(BM_VideoPlayerFrame);

}  // namespace
