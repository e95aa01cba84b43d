// Callbacks that change the set of tweens, and tweens whose targets go away.
#include <vector>

#include "TweenFixture.h"
#include "engine/core/Scene.h"

using namespace engine;

namespace {

// Gives the tests a component that can be destroyed while its object lives on, with a plain value
// to tween.
struct Fader : Component {
    float alpha = 1.f;
};

using Lifetime = TweenFixture;

// A fixture tick is 0.1 s, so the first move ends on tick 3. The new tween must not move in that
// same pass; one tick later it has covered a tenth of the way from 10 to 20, which is 11.
TEST_F(Lifetime, ATweenMadeInACallbackStartsMovingNextFrame) {
    Tween next;
    DOLocalMoveX(tf, 10.f, 0.3f).OnComplete([&] {
        next = DOLocalMoveX(tf, 20.f, 1.f).SetEase(Ease::Linear);
    });
    Tick(3);
    EXPECT_TRUE(next.IsActive());
    EXPECT_FLOAT_EQ(X(), 10.f);
    Tick(1);
    EXPECT_NEAR(X(), 11.f, 1e-4f);
}

// The callbacks capture the handle by reference, so it is filled in by the time they run. Killing
// on the second update leaves the value at 2, and OnKill still fires once while OnComplete
// doesn't.
TEST_F(Lifetime, ATweenMayKillItselfFromItsOwnCallbacks) {
    int updates = 0, completes = 0, kills = 0;
    Tween self;
    self = DOLocalMoveX(tf, 10.f, 1.f).SetEase(Ease::Linear)
               .OnUpdate([&] { if (++updates == 2) self.Kill(); })
               .OnComplete([&] { ++completes; })
               .OnKill([&] { ++kills; });
    Tick(10);
    EXPECT_EQ(updates, 2);
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(kills, 1);
    EXPECT_NEAR(X(), 2.f, 1e-4f);
}

TEST_F(Lifetime, ACallbackMayKillTweensLaterInTheSamePass) {
    int laterUpdates = 0;
    Tween later;
    // The handle is assigned on the next line, before the first tick. The kill comes from an
    // earlier tween in the pass, so the scale tween must be skipped without a single update.
    DOLocalMoveX(tf, 10.f, 1.f).OnStart([&] { later.Kill(); });
    later = DOScale(tf, 5.f, 1.f).OnUpdate([&] { ++laterUpdates; });
    Tick(3);
    EXPECT_EQ(laterUpdates, 0);
    EXPECT_FLOAT_EQ(tf.localScale().x, 1.f);
}

TEST_F(Lifetime, KillAllAndManyNewTweensFromInsideACallback) {
    std::vector<Tween> made;
    int completes = 0;
    DOLocalMoveZ(tf, 1.f, 5.f).OnComplete([&] { ++completes; });
    DOLocalMoveX(tf, 10.f, 0.1f).OnComplete([&] {
        EXPECT_EQ(DOKillAll(), 2);  // the other one and itself, still alive in its OnComplete
        for (int i = 0; i < 600; ++i)  // enough to need fresh pool storage mid-callback
            made.push_back(DOLocalMoveY(tf, float(i), 1.f));
    });
    Tick(1);
    // The 600 were made after the kill and so survive it, and the callback must finish properly
    // although the storage grew while it ran.
    EXPECT_EQ(DOActiveCount(), 600);
    EXPECT_EQ(completes, 0);
    Tick(10);
    EXPECT_FLOAT_EQ(tf.localPosition().y, 599.f);  // the last made wins each frame
    EXPECT_EQ(DOActiveCount(), 0);
}

// Each run lasts 5 ticks, so completions fall on ticks 5, 10 and 15. After 14 ticks there are two;
// the third doesn't restart, and the tween ends.
TEST_F(Lifetime, OnCompleteMayRestartItsOwnTween) {
    int completes = 0;
    Tween t;
    t = DOLocalMoveX(tf, 10.f, 0.5f).SetEase(Ease::Linear).OnComplete([&] {
        if (++completes < 3) t.Restart();
    });
    Tick(14);
    EXPECT_EQ(completes, 2);
    EXPECT_TRUE(t.IsActive());
    Tick(1);
    EXPECT_EQ(completes, 3);
    EXPECT_FALSE(t.IsActive());
}

// The kill must stop the sequence at once: neither the next callback, the second move nor
// OnComplete may follow, and X stays at 10.
TEST_F(Lifetime, ASequenceCallbackMayKillItsSequence) {
    int after = 0;
    Sequence seq = DOSequence();
    seq.Append(DOLocalMoveX(tf, 10.f, 0.5f).SetEase(Ease::Linear))
        .AppendCallback([&] { seq.Kill(); })
        .AppendCallback([&] { ++after; })
        .Append(DOLocalMoveX(tf, 20.f, 0.5f));
    seq.OnComplete([&] { ++after; });
    Tick(20);
    EXPECT_EQ(after, 0);
    EXPECT_FLOAT_EQ(X(), 10.f);
    EXPECT_EQ(DOActiveCount(), 0);
}

TEST_F(Lifetime, DestroyingTheTargetObjectKillsItsTweensSilently) {
    GameObject& other = world.scene().CreateObject("Other");
    int calls = 0;
    auto count = [&] { ++calls; };
    // OnKill counts too, so the final zero means that tweens lost with their target end without
    // any callback.
    DOLocalMoveX(tf, 10.f, 1.f).OnComplete(count).OnKill(count);
    DOScale(tf, 2.f, 1.f).SetLoops(-1).OnStepComplete(count);
    Sequence seq = DOSequence();
    // The sequence mixes two targets, and losing one of them must end all of it, even though its
    // first step moves the other object.
    seq.Append(DOLocalMoveX(other.transform(), 1.f, 0.5f)).Append(DOScale(tf, 3.f, 0.5f));
    seq.OnComplete(count).OnKill(count);
    Tween survivor = DOLocalMoveX(other.transform(), 5.f, 2.f);
    Tick(2);
    Destroy(object);  // at the end of the next frame
    Tick(1);
    EXPECT_FALSE(seq.IsActive());
    EXPECT_TRUE(survivor.IsActive());
    EXPECT_EQ(DOActiveCount(), 1);
    Tick(30);
    EXPECT_EQ(calls, 0);
}

TEST_F(Lifetime, DestroyingTheTargetComponentKillsItsTweens) {
    Fader* fader = object.AddComponent<Fader>();
    int completes = 0;
    // The last argument ties the tween to the component. Both lambdas hold a bare pointer to it,
    // so the tween has to end when the component does.
    DOTo([fader] { return fader->alpha; }, [fader](float a) { fader->alpha = a; }, 0.25f, 1.f, fader)
        .SetLoops(-1, LoopType::Yoyo).OnComplete([&] { ++completes; });
    Tick(3);
    EXPECT_LT(fader->alpha, 1.f);
    Destroy(*fader);
    Tick(1);
    EXPECT_EQ(DOActiveCount(), 0);
    Tick(5);
    EXPECT_EQ(completes, 0);
}

// DestroyImmediate doesn't wait for the end of the frame, so the target vanishes in the middle of
// the tween's own update.
TEST_F(Lifetime, DestroyingTheTargetFromItsOwnCallback) {
    int completes = 0;
    DOLocalMoveX(tf, 10.f, 1.f)
        .OnUpdate([this] { if (X() > 5.f && !object.destroyed()) world.scene().DestroyImmediate(object); })
        .OnComplete([&] { ++completes; });
    Tick(20);
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(DOActiveCount(), 0);
}

TEST_F(Lifetime, DestroyingTheWorldWithTweensRunning) {
    int kills = 0;
    {
        // The inner world is current while it lives, so both tweens belong to it. The delay has no
        // target and must still go away with its world, without calling back.
        World inner;
        Transform& t = inner.scene().CreateObject("Temp").transform();
        DOLocalMoveX(t, 1.f, 10.f).OnKill([&] { ++kills; });
        DOVirtualDelay(3.f, [&] { ++kills; });
        inner.Tick(0.1f);
    }
    // The outer world is current again and has tweens of its own.
    DOLocalMoveX(tf, 10.f, 1.f).SetEase(Ease::Linear);
    Tick(5);
    EXPECT_NEAR(X(), 5.f, 1e-4f);
    EXPECT_EQ(kills, 0);
}

}  // namespace
