/*
 * Checks coroutines and delayed calls: when a routine resumes, what stops it and what happens when
 * its object is switched off. Runner supplies small routines that write to its log and frame list,
 * and the fixture steps a fresh World in frames of 1/60 s. StartCoroutine runs the body up to its
 * first wait at once, and later Ticks resume it, so tests check the log both before and after Run.
 * Expected frame counts follow from the wait lengths: 0.5 s is 30 frames.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"

using namespace engine;

namespace {

struct Runner : Component {
    // Kept as a member and awaited again by later runs; each await starts a new half second.
    WaitForSeconds m_delayHalf{0.5f};
    WaitForSecondsRealtime m_realHalf{0.5f};
    WaitForSeconds m_zero{0.f};
    std::vector<std::string> log;
    std::vector<std::uint64_t> frames;
    int chainRuns = 0;
    // Holds the link of the chain that is waiting now; each link overwrites it when it starts the
    // next one.
    Coroutine m_corChain;

    Routine Timed() {
        log.push_back("begin");
        co_await m_delayHalf;
        log.push_back("after-half");
        frames.push_back(world().time.frameCount);
    }
    Routine ZeroWait() {
        frames.push_back(world().time.frameCount);
        co_await m_zero;
        frames.push_back(world().time.frameCount);
    }
    Routine Realtime() {
        co_await m_realHalf;
        log.push_back("real");
    }
    Routine Frames() {
        for (int i = 0; i < 3; ++i) {
            frames.push_back(world().time.frameCount);
            co_await NextFrame{};
        }
    }
    // An open-ended chain: each run waits, then starts the next and keeps its handle.
    Routine Chain() {
        ++chainRuns;
        co_await m_delayHalf;
        // The new link runs to its own wait inside this call, so chainRuns has already grown when
        // the handle is stored. This link then ends, leaving one live routine.
        m_corChain = StartCoroutine(Chain());
    }
    // Stopping from inside does not cut the body short: it runs on to the next co_await and is not
    // resumed from there.
    Routine StopsItself() {
        log.push_back("a");
        StopAllCoroutines();
        co_await NextFrame{};
        log.push_back("never");
    }
    void Ping() { log.push_back("ping"); }

    // Makes the methods reachable by string, which StartCoroutine("Timed") and Invoke("Ping")
    // depend on.
    static void Reflect(TypeBuilder<Runner>& t) {
        t.RoutineMethod("Timed", &Runner::Timed).Method("Ping", &Runner::Ping);
    }
};

class RoutineTest : public ::testing::Test {
protected:
    void Run(int frames) { for (int i = 0; i < frames; ++i) world.Tick(1.f / 60); }
    // Must be declared before r, whose initializer creates its object in this world.
    World world;
    Runner* r = world.scene().CreateObject("R").AddComponent<Runner>();
};

}  // namespace

// After 29 frames 0.483 s have passed, and the thirtieth completes the half second. Frames count
// from 0, so that one has number 29.
TEST_F(RoutineTest, RunsToFirstWaitAtOnceAndResumesAfterScaledSeconds) {
    r->StartCoroutine(r->Timed());
    EXPECT_EQ(r->log, (std::vector<std::string>{"begin"}));
    Run(29);
    EXPECT_EQ(r->log.size(), 1u);
    Run(1);
    ASSERT_EQ(r->log.size(), 2u) << "30 frames of 1/60 s end a 0.5 s wait";
    EXPECT_EQ(r->frames[0], 29u);
}

// The routine starts after frame 0 and records 1, the number of the coming frame. The first Run is
// that frame and resumes nothing; the second is frame 2.
TEST_F(RoutineTest, AZeroWaitStillEndsOnTheNextFrame) {
    world.Tick(1.f / 60);
    r->StartCoroutine(r->ZeroWait());  // between frames: counts as started in the coming frame
    Run(1);
    EXPECT_EQ(r->frames.size(), 1u);
    Run(1);
    ASSERT_EQ(r->frames.size(), 2u);
    EXPECT_EQ(r->frames[1], r->frames[0] + 1);
}

// 0 is recorded inside StartCoroutine and frame 0 resumes nothing, so 1 and 2 come from the second
// and third Ticks. The last Ticks show that nothing more is added.
TEST_F(RoutineTest, NextFrameResumesOncePerFrame) {
    r->StartCoroutine(r->Frames());
    Run(5);
    EXPECT_EQ(r->frames, (std::vector<std::uint64_t>{0, 1, 2}));
}

// Sixty frames carry one unscaled second, past the realtime wait, while scaled time stands still.
// The scaled wait then still needs its full half second.
TEST_F(RoutineTest, TimeScaleZeroFreezesScaledWaitsButNotRealTime) {
    r->StartCoroutine(r->Timed());
    r->StartCoroutine(r->Realtime());
    world.time.timeScale = 0.f;
    Run(60);
    EXPECT_EQ(r->log, (std::vector<std::string>{"begin", "real"}));
    world.time.timeScale = 1.f;
    Run(31);
    EXPECT_EQ(r->log.back(), "after-half");
}

// Three starts give three "begin" entries, but just the third survives its stop, so there is one
// "after-half".
TEST_F(RoutineTest, StopByHandleByNameAndAll) {
    Coroutine h = r->StartCoroutine(r->Timed());
    r->StopCoroutine(h);
    EXPECT_FALSE(h);
    r->StartCoroutine("Timed");
    r->StopCoroutine("Timed");
    r->StartCoroutine(r->Timed());  // not started by name: a stop by name leaves it alone
    r->StopCoroutine("Timed");
    Run(40);
    EXPECT_EQ(r->log, (std::vector<std::string>{"begin", "begin", "begin", "after-half"}));
    r->log.clear();
    r->StartCoroutine(r->Timed());
    r->StartCoroutine(r->Timed());
    r->StopAllCoroutines();
    Run(40);
    EXPECT_EQ(r->log, (std::vector<std::string>{"begin", "begin"}));
}

// Links start at once and after about 30 and 60 frames, which makes three runs within 61.
TEST_F(RoutineTest, ChainKeepsTheLiveLinkSoAStopEndsIt) {
    r->m_corChain = r->StartCoroutine(r->Chain());
    Run(61);  // 0.5 s per link
    EXPECT_EQ(r->chainRuns, 3);
    r->StopCoroutine(r->m_corChain);
    // Two seconds would be time for four more links if the stop had hit an ended one.
    Run(120);
    EXPECT_EQ(r->chainRuns, 3);
    EXPECT_EQ(world.routines().runningCount(), 0u);
}

TEST_F(RoutineTest, DeactivatingTheObjectEndsRoutinesAndInvokes) {
    r->StartCoroutine(r->Timed());
    r->Invoke("Ping", 0.2f);
    EXPECT_TRUE(r->IsInvoking("Ping"));
    // Switched off and on again with no Tick between, so the routine and the invoke must be
    // dropped by the deactivation itself and must not come back with the object.
    r->gameObject().SetActive(false);
    r->gameObject().SetActive(true);
    Run(60);
    EXPECT_EQ(r->log, (std::vector<std::string>{"begin"}));
    EXPECT_FALSE(r->IsInvoking("Ping"));
    EXPECT_FALSE(r->StartCoroutine(Runner{}.Timed()) == Coroutine{}) << "active again: starts";
}

TEST_F(RoutineTest, InactiveObjectRefusesToStartRoutines) {
    r->gameObject().SetActive(false);
    // Calling Timed() only creates the routine. Its body does not begin until StartCoroutine
    // accepts it, so a refusal leaves the log empty.
    EXPECT_FALSE(r->StartCoroutine(r->Timed()));
    EXPECT_TRUE(r->log.empty());
}

// 0.25 s is 15 frames: nothing after 14, called by 16.
TEST_F(RoutineTest, InvokeCallsAfterDelayAndCanBeCancelled) {
    r->Invoke("Ping", 0.25f);
    Run(14);
    EXPECT_TRUE(r->log.empty());
    Run(2);
    EXPECT_EQ(r->log, (std::vector<std::string>{"ping"}));
    r->Invoke("Ping", 0.1f);
    r->CancelInvoke("Ping");
    Run(30);
    EXPECT_EQ(r->log.size(), 1u);
}

TEST_F(RoutineTest, ARoutineStoppingItselfNeverResumes) {
    r->StartCoroutine(r->StopsItself());
    Run(3);
    EXPECT_EQ(r->log, (std::vector<std::string>{"a"}));
    EXPECT_EQ(world.routines().runningCount(), 0u);
}

TEST_F(RoutineTest, WaitForRoutineResumesWhenTheOtherEnds) {
    struct Waiter : Component {
        bool done = false;
        // The handle is taken by value so that the coroutine keeps its own copy across the wait.
        Routine Outer(Coroutine inner) {
            co_await WaitForRoutine{inner};
            done = true;
        }
    };
    Coroutine inner = r->StartCoroutine(r->Timed());
    auto* w = r->gameObject().AddComponent<Waiter>();
    w->StartCoroutine(w->Outer(inner));
    Run(29);
    EXPECT_FALSE(w->done);
    // The inner routine ends in frame 30 of the run; the second frame allows the waiter to resume
    // one frame later.
    Run(2);
    EXPECT_TRUE(w->done);
}
