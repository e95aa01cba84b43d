/*
 * Measures how far each rewind's release can move by replaying the plan with that release shifted
 * frame by frame, all in one batch for the workers. Each rewinding move becomes a job: its prefix
 * is the plan before the move, its suffixes are the shifted remainders. An outcome is matched to
 * its shift only by job and child number, so the order of pushing and the arithmetic that reads it
 * back must change together.
 */
#include "ReleaseWindows.h"

#include <algorithm>
#include <iterator>

namespace solver {

namespace {
// The first aim is the plan's own: it alone decides the unchanged window.
constexpr int kAims[] = {0, 1, -1};
}  // namespace

std::vector<ReleaseWindow> WindowsOf(HeadlessStage& stage, const Plan& plan, const PlanPlay& play, int reach,
                                     int workers, std::uint64_t* plays) {
    std::vector<ReleaseWindow> windows;
    std::vector<Job> jobs;
    std::vector<int> moveOf, aims;
    for (std::size_t i = 0; i < plan.size() && i < play.moveRewinds.size(); ++i) {
        if (play.moveRewinds[i] == 0 || plan[i].wait()) continue;
        Job j;
        j.prefix.assign(plan.begin(), plan.begin() + long(i));
        const bool reaim = i + 1 < plan.size() && !plan[i + 1].wait();
        const int na = reaim ? int(std::size(kAims)) : 1;
        for (int sign : {-1, 1}) {
            for (int k = 1; k <= reach; ++k) {
                for (int a = 0; a < na; ++a) {
                    Plan s(plan.begin() + long(i), plan.end());
                    s[0].hold = std::max(1, s[0].hold + sign * k);
                    // A turn has to come before the release: hold 10 with its turn at 9, released
                    // 2 frames earlier, becomes hold 8 with the turn at 7.
                    if (s[0].turns() && s[0].turnAt >= s[0].hold) s[0].turnAt = s[0].hold - 1;
                    if (reaim) {
                        s[1].dir = (s[1].dir + kAims[a] + 16) % 16;
                        if (s[1].turns()) s[1].turnDir = (s[1].turnDir + kAims[a] + 16) % 16;
                    }
                    j.suffixes.push_back(std::move(s));
                }
            }
        }
        jobs.push_back(std::move(j));
        moveOf.push_back(int(i));
        aims.push_back(na);
    }
    std::vector<Outcome> outs = RunBatch(stage, jobs, workers, Clock::time_point::max());
    if (plays) *plays += outs.size();
    for (std::size_t j = 0; j < jobs.size(); ++j) {
        const std::size_t na = std::size_t(aims[j]);
        const std::size_t n = jobs[j].suffixes.size() / na;
        std::vector<bool> same(n, false), any(n, false);
        for (const Outcome& o : outs) {
            // With reach 12 and three aims, child 40 gives 40 / 3 = 13, two frames later, and 40 %
            // 3 = 1, a re-aimed walk, so it counts for any but not for same.
            if (o.job != j || o.result != kClear) continue;
            any[o.child / na] = true;
            if (o.child % na == 0) same[o.child / na] = true;
        }
        // Counting stops at the first shift that fails, so a clear beyond a gap does not widen the
        // window.
        auto measure = [&](const std::vector<bool>& ok) {
            Window w;
            while (w.earlier < reach && ok[std::size_t(w.earlier)]) ++w.earlier;
            while (w.later < reach && ok[std::size_t(reach + w.later)]) ++w.later;
            return w;
        };
        windows.push_back({moveOf[j], measure(same), measure(any)});
    }
    return windows;
}

}  // namespace solver
