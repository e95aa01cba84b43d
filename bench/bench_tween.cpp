// Per-frame cost of tweens and of routine resumption, and heap allocations of a steady frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "alloc_counter.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/Log.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenManager.h"

namespace {

constexpr float kFrame = 1.f / 60.f;

// A routine that resumes on every frame's resumption point.
struct EveryFrame : engine::Component {
    engine::WaitForSeconds wait{0.f};
    std::uint64_t resumes = 0;
    void Start() override { StartCoroutine(Loop()); }
    engine::Routine Loop() {
        for (;;) {
            co_await wait;
            ++resumes;
        }
    }
};

// A routine chain: wait 0.1 s, start a fresh copy of itself, end.
struct Chain : engine::Component {
    engine::WaitForSeconds wait{0.1f};
    void Start() override { StartCoroutine(Step()); }
    engine::Routine Step() {
        co_await wait;
        StartCoroutine(Step());
    }
};

// A finite tween that starts its successor when it completes (a capture of one pointer).
void Bounce(engine::Transform* t) {
    float to = t->localPosition().x > 0.5f ? 0.f : 1.f;
    engine::DOLocalMoveX(*t, to, 0.25f).OnComplete([t] { Bounce(t); });
}

void MakeTweens(engine::World& w, int count, bool someFinite) {
    for (int i = 0; i < count; ++i) {
        engine::Transform& t = w.scene().CreateObject("T").transform();
        switch (i % 4) {
            case 0: engine::DOLocalMove(t, {1.f, 2.f, 3.f}, 0.5f).SetLoops(-1, engine::LoopType::Yoyo); break;
            case 1: engine::DOScale(t, 2.f, 0.7f).SetEase(engine::Ease::OutBounce).SetLoops(-1, engine::LoopType::Yoyo); break;
            case 2: engine::DOLocalRotate(t, {0.f, 90.f, 0.f}, 0.3f).SetLoops(-1, engine::LoopType::Restart); break;
            default:
                if (someFinite) Bounce(&t);
                else engine::DOLocalMoveY(t, 5.f, 1.f).SetEase(engine::Ease::Linear).SetLoops(-1, engine::LoopType::Yoyo);
                break;
        }
    }
}

void BM_Tween_Update10k(benchmark::State& state) {
    engine::log::SetStderr(false);
    engine::World w;
    MakeTweens(w, 10000, false);
    w.Tick(kFrame);  // every tween has started
    engine::TweenManager& m = engine::TweenManager::Of(w);
    w.time.deltaTime = w.time.unscaledDeltaTime = kFrame;
    for (auto _ : state) m.OnPostUpdate();
    state.SetItemsProcessed(state.iterations() * 10000);
    state.counters["live"] = double(m.activeCount());
}
BENCHMARK(BM_Tween_Update10k)->Unit(benchmark::kMicrosecond);

void BM_Routine_Resume10k(benchmark::State& state) {
    engine::log::SetStderr(false);
    engine::World w;
    std::vector<EveryFrame*> waiters;
    for (int i = 0; i < 10000; ++i)
        waiters.push_back(w.scene().CreateObject("W").AddComponent<EveryFrame>());
    w.Tick(kFrame);  // Start: every routine now waits
    // The frame's resumption point alone: advance the clock by one frame, then resume.
    for (auto _ : state) {
        ++w.time.frameCount;
        w.time.time += kFrame;
        w.routines().Resume();
    }
    state.SetItemsProcessed(state.iterations() * 10000);
    state.counters["resumed_per_frame"] =
        double(waiters.front()->resumes) / double(std::max<benchmark::IterationCount>(1, state.iterations()));
}
BENCHMARK(BM_Routine_Resume10k)->Unit(benchmark::kMicrosecond);

// 1,000 tweens (three in four endless, the rest re-made on completion) and 1,000 routine chains
// restarting every 0.1 s: heap allocations per frame once the pools have grown.
void BM_SteadyFrame_Allocations(benchmark::State& state) {
    engine::log::SetStderr(false);
    const std::uint64_t start = AllocCount();
    engine::World w;
    MakeTweens(w, 1000, true);
    for (int i = 0; i < 1000; ++i) w.scene().CreateObject("C").AddComponent<Chain>();
    for (int i = 0; i < 120; ++i) w.Tick(kFrame);  // two seconds: pools and lists reach their size
    const std::uint64_t before = AllocCount();
    for (auto _ : state) w.Tick(kFrame);
    const std::uint64_t allocations = AllocCount() - before;
    state.counters["setup_allocs"] = double(before - start);  // shows the counter is live
    state.counters["allocs_per_frame"] =
        double(allocations) / double(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["tweens"] = double(engine::DOActiveCount());
    state.counters["routines"] = double(w.routines().runningCount());
}
BENCHMARK(BM_SteadyFrame_Allocations)->Unit(benchmark::kMicrosecond);

}  // namespace
