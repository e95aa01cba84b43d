/*
 * Checks how a sequence lays tweens, intervals and callbacks on one timeline, and what becomes of
 * them when it loops, crosses a long frame or is killed. Each test builds its sequence, steps the
 * world by fixed frames and compares positions with values worked out by hand. Callbacks from Note
 * fill a shared event list, which gives both their order and their times.
 */
#include <string>
#include <vector>

#include "TweenFixture.h"
#include "engine/platform/Log.h"

using namespace engine;

namespace {

class Sequences : public TweenFixture {
protected:
    GameObject& title = world.scene().CreateObject("Title");
    std::vector<std::pair<std::string, double>> events;
    // The label is captured by value because the callback runs after Note has returned. The time
    // stored is the clock of the frame that ran it, not its exact place on the timeline.
    std::function<void()> Note(std::string what) {
        return [this, what] { events.emplace_back(what, world.time.time); };
    }
    // Finds the first match only. An event that never ran gives -1, which fails the comparisons
    // below because their times are positive.
    double At(const std::string& what) const {
        for (auto& e : events) if (e.first == what) return e.second;
        return -1.0;
    }
};

TEST_F(Sequences, AppendJoinInsertIntervalAndCallbacksKeepTheirTimes) {
    tf.SetLocalPosition({0.f, 550.f, 0.f});
    title.transform().SetLocalScale(Vec3(0.f));
    Sequence seq = DOSequence();
    // The y steps fill 0 to 0.3, 0.3 to 0.4 and 0.4 to 0.45. Join starts with the last appended
    // step, so the scale runs from 0.4 to 0.65 and the interval ends at 0.65 + 0.5 = 1.15.
    seq.Append(DOLocalMoveY(tf, 410.f, 0.3f))
        .Append(DOLocalMoveY(tf, 430.f, 0.1f))
        .Append(DOLocalMoveY(tf, 410.f, 0.05f).OnStart(Note("third starts")))
        .Join(DOScale(title.transform(), 1.f, 0.25f).OnStart(Note("title starts")))
        .Insert(0.5f, DOLocalMoveX(tf, 100.f, 0.1f).SetEase(Ease::Linear))
        .InsertCallback(0.2f, Note("inserted callback"))
        .AppendInterval(0.5f)
        .AppendCallback(Note("appended callback"));
    seq.OnComplete(Note("complete"));
    EXPECT_FLOAT_EQ(seq.Duration(), 1.15f);

    Tick(6, 0.05f);  // 0.3 s
    EXPECT_NEAR(tf.localPosition().y, 410.f, 1e-3f);
    Tick(1, 0.05f);  // halfway up the second step, which starts where the first ended
    // The default ease is at 0.75 halfway: 410 + 20 * 0.75 = 425.
    EXPECT_NEAR(tf.localPosition().y, 425.f, 1e-3f);
    EXPECT_FLOAT_EQ(title.transform().localScale().x, 0.f);
    Tick(4, 0.05f);  // 0.55 s
    EXPECT_NEAR(tf.localPosition().y, 410.f, 1e-3f);
    EXPECT_NEAR(tf.localPosition().x, 50.f, 1e-3f);
    Tick(2, 0.05f);  // 0.65 s
    EXPECT_NEAR(title.transform().localScale().x, 1.f, 1e-5f);
    Tick(20, 0.05f);

    EXPECT_NEAR(At("inserted callback"), 0.2, 1e-4);
    EXPECT_NEAR(At("third starts"), 0.4, 1e-4);
    EXPECT_NEAR(At("title starts"), 0.4, 1e-4);
    EXPECT_NEAR(At("appended callback"), 1.15, 1e-4);
    // Exact equality holds because both run in one frame and read the same clock.
    EXPECT_EQ(At("appended callback"), At("complete"));
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events.back().first, "complete");
    EXPECT_FALSE(seq.IsActive());
    EXPECT_EQ(DOActiveCount(), 0);
}

TEST_F(Sequences, OneLongFrameRunsEveryStepInOrder) {
    Sequence seq = DOSequence();
    seq.Append(DOLocalMoveX(tf, 1.f, 0.05f).OnComplete(Note("a")))
        .AppendCallback(Note("between"))
        .Append(DOLocalMoveX(tf, 2.f, 0.05f).OnStart(Note("b starts")).OnComplete(Note("b")))
        .Append(DOLocalMoveX(tf, 3.f, 0.05f).OnComplete(Note("c")));
    seq.OnComplete(Note("sequence"));
    // One frame covers twice the 0.15 s timeline, so the event times are equal and only their
    // order can be compared.
    Tick(1, 0.3f);
    std::vector<std::string> order;
    for (auto& e : events) order.push_back(e.first);
    EXPECT_EQ(order, (std::vector<std::string>{"a", "between", "b starts", "b", "c", "sequence"}));
    EXPECT_FLOAT_EQ(X(), 3.f);
}

TEST_F(Sequences, CallbackAtTimeZeroRunsOnTheFirstUpdate) {
    Sequence seq = DOSequence();
    seq.AppendCallback(Note("zero")).AppendInterval(1.f);
    EXPECT_TRUE(events.empty());
    Tick(1);
    EXPECT_EQ(events.size(), 1u);
    Tick(20);
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(Sequences, IntervalOnlySequenceCompletesAfterItsLength) {
    Sequence seq = DOSequence();
    seq.AppendInterval(2.f).OnComplete(Note("done"));
    Tick(19);
    EXPECT_TRUE(events.empty());
    Tick(1);
    EXPECT_NEAR(At("done"), 2.0, 1e-4);
}

TEST_F(Sequences, PrependIntervalAndChildDelayShiftTheTimeline) {
    Sequence seq = DOSequence();
    seq.Append(DOLocalMoveX(tf, 10.f, 1.f).SetEase(Ease::Linear).SetDelay(0.5f)).PrependInterval(0.5f);
    // 0.5 prepended + 0.5 of child delay + 1 of movement; x moves only between 1.0 and 2.0 s.
    EXPECT_FLOAT_EQ(seq.Duration(), 2.f);
    Tick(10);
    EXPECT_FLOAT_EQ(X(), 0.f);
    Tick(5);
    EXPECT_NEAR(X(), 5.f, 1e-4f);
}

TEST_F(Sequences, LoopsRestartRewindsChildrenAndYoyoPlaysThemBack) {
    for (LoopType type : {LoopType::Restart, LoopType::Yoyo}) {
        SCOPED_TRACE(int(type));
        tf.SetLocalPosition(Vec3(0.f));
        events.clear();
        Sequence seq = DOSequence();
        seq.Append(DOLocalMoveX(tf, 10.f, 1.f).SetEase(Ease::Linear))
            .Append(DOLocalMoveX(tf, 20.f, 1.f).SetEase(Ease::Linear).OnComplete(Note("second")));
        seq.SetLoops(2, type);
        Tick(25);  // 0.5 s into the second loop
        // Restart is halfway through the first child again, 0 to 10. Yoyo plays from the end, so
        // it is halfway back through the second child, 20 to 10.
        EXPECT_NEAR(X(), type == LoopType::Restart ? 5.f : 15.f, 1e-3f);
        Tick(15);
        EXPECT_NEAR(X(), type == LoopType::Restart ? 20.f : 0.f, 1e-3f);
        EXPECT_FALSE(seq.IsActive());
        // A child's OnComplete runs on each forward pass but not on the way back.
        EXPECT_EQ(events.size(), type == LoopType::Restart ? 2u : 1u);
    }
}

TEST_F(Sequences, NestedTweensBelongToTheirSequence) {
    log::Capture capture;
    Tween child = DOLocalMoveX(tf, 10.f, 1.f).SetEase(Ease::Linear).SetLoops(-1, LoopType::Yoyo);
    Sequence seq = DOSequence();
    seq.Append(child);
    EXPECT_TRUE(capture.Contains(log::Level::Warning, "endless"));
    EXPECT_EQ(DOActiveCount(), 1);
    // Neither call has an effect through a nested child's handle: x still reaches 5 after half a
    // second.
    child.Kill();
    child.Pause();
    EXPECT_EQ(DOKill(tf), 0);  // only its sequence moves it
    Tick(5);
    EXPECT_NEAR(X(), 5.f, 1e-4f);
    seq.Append(DOScale(tf, 2.f, 1.f));  // too late: it has started
    EXPECT_TRUE(capture.Contains(log::Level::Warning, "started"));
    // The endless child counts as a single 1 s loop, and the late Append adds nothing.
    EXPECT_FLOAT_EQ(seq.Duration(), 1.f);
    Tick(5);
    EXPECT_FLOAT_EQ(X(), 10.f);
    EXPECT_FALSE(child.IsActive());
    EXPECT_EQ(DOActiveCount(), 1);  // the rejected scale tween runs by itself
}

TEST_F(Sequences, KillWithCompleteSettlesEveryChildSilently) {
    Sequence seq = DOSequence();
    seq.Append(DOLocalMoveX(tf, 10.f, 1.f).OnComplete(Note("child")))
        .AppendCallback(Note("callback"))
        .Append(DOScale(tf, 3.f, 1.f));
    seq.OnComplete(Note("sequence"));
    Tick(2);
    // At 0.2 s the scale child has not begun, yet it is brought to its end too. Only the
    // sequence's own OnComplete runs; child and timeline callbacks are skipped.
    seq.Kill(true);
    EXPECT_FLOAT_EQ(X(), 10.f);
    EXPECT_FLOAT_EQ(tf.localScale().x, 3.f);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].first, "sequence");
}

}  // namespace
