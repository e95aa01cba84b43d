// The proof merges the states its plans reach by their digest, the character's position kept to
// 0.05 units. Two plans whose states merged must play alike from there: every way on gives the
// same end (cleared, lost or standing) at the same place. Stage 3 stands still with no input, so
// its states merge across time: walks stopped by the same wall end in one state, when the frames
// stand alike between two physics steps (without that, the next walk starts a frame apart).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <map>

#include "EngineSetup.h"
#include "HeadlessStage.h"
#include "Options.h"
#include "StateDigest.h"
#include "WorkerPool.h"
#include "player/PlayerManager.h"

namespace {

using solver::Move;
using solver::Plan;

struct End {
    std::int32_t result = -1;
    float x = 0, y = 0, z = 0;
};

struct Reached {
    std::uint64_t digest = 0;
    bool idle = false;
    End after[8];
};

End Where(solver::Result r) {
    End e;
    e.result = r;
    if (PlayerManager* p = PlayerManager::uniqueInstance) {
        const engine::Vec3 at = p->transform().position();
        e.x = at.x; e.y = at.y; e.z = at.z;
    }
    return e;
}

template <class T, class Body> bool InChild(T& out, Body body) {
    int fds[2];
    if (::pipe(fds) != 0) return false;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        const T v = body();
        solver::WriteAll(fds[1], &v, sizeof v);
        ::_exit(0);
    }
    ::close(fds[1]);
    const bool ok = ::read(fds[0], &out, sizeof out) == ssize_t(sizeof out);
    ::close(fds[0]);
    ::waitpid(pid, nullptr, 0);
    return ok;
}

TEST(StateMerge, MergedStatesPlayAlike) {
    app::RegisterAllTypes();
    const app::Paths paths = app::FindPaths();
    app::Options options;
    std::string error;
    auto stage = solver::OpenStage(3, options, paths, error);
    ASSERT_TRUE(stage) << error;
    solver::DigestRule rule;
    ASSERT_TRUE(solver::LearnDigestRuleOnCopy(*stage, 0.05f, rule));
    ASSERT_FALSE(rule.timed) << "stage 3 should stand still with no input";

    const Plan ways{{0, 40}, {2, 40}, {4, 40}, {6, 40}, {8, 40}, {10, 40}, {12, 40}, {14, 40}};
    std::map<std::uint64_t, std::vector<std::pair<Move, Reached>>> groups;
    for (int dir = 0; dir < 16; dir += 2) {
        for (int hold : {20, 30, 40, 50, 59}) {
            const Move first{dir, hold};
            Reached r;
            ASSERT_TRUE(InChild(r, [&] {
                Reached out;
                out.idle = solver::RunMove(*stage, first) == solver::kIdle;
                if (!out.idle) return out;
                out.digest = solver::StateDigest(rule);
                for (std::size_t w = 0; w < ways.size(); ++w)
                    InChild(out.after[w], [&] { return Where(solver::RunMove(*stage, ways[w])); });
                return out;
            }));
            if (r.idle) groups[r.digest].push_back({first, r});
        }
    }
    int merged = 0;
    for (const auto& [digest, members] : groups) {
        if (members.size() < 2) continue;
        ++merged;
        const Reached& a = members.front().second;
        for (std::size_t m = 1; m < members.size(); ++m) {
            const Reached& b = members[m].second;
            for (std::size_t w = 0; w < ways.size(); ++w) {
                SCOPED_TRACE(solver::PlanText({members.front().first, ways[w]}) + " against " +
                             solver::PlanText({members[m].first, ways[w]}));
                EXPECT_EQ(a.after[w].result, b.after[w].result);
                const float apart = std::hypot(a.after[w].x - b.after[w].x, a.after[w].y - b.after[w].y,
                                               a.after[w].z - b.after[w].z);
                EXPECT_LT(apart, 0.5f);
            }
        }
    }
    // Without a merge the test would show nothing.
    EXPECT_GT(merged, 0);
}

}  // namespace
