/*
 * Looks for plans that clear a stage by playing candidates in batches. SearchPlans grows plans one
 * move per layer, keeping one plan for each coarse state, while TunePlan keeps the moves of a
 * given plan and varies only their holds. Both map an outcome back to its plan by its job and
 * child indices, so the order in which jobs and suffixes are built must match the order used to
 * read the results.
 */
#include "PlanSearch.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_set>

namespace solver {

namespace {
// Hold times tried, in frames from the push to the release. The rewind arms one second
// (60 frames) into a walk: the first group lets go before it, the second after.
constexpr int kShortHolds[] = {6, 14, 24, 36, 48};
constexpr int kLongHolds[] = {66, 76, 90, 108, 130, 160, 200, 260};
constexpr int kWaitFrames = 40;

// A frontier state is kept as the moves that lead to it, which become the prefix of its job in the
// next layer.
struct Node {
    Plan plan;
    int rewinds = 0;
};
}  // namespace

Clock::time_point After(Clock::time_point from, double seconds) {
    // Tested before the cast, since converting a double too large for the clock's integer is
    // undefined. The negated comparison also sends NaN to "no deadline", and the half leaves room
    // for rounding.
    const double room = std::chrono::duration<double>(Clock::time_point::max() - from).count();
    if (!(seconds < room * 0.5)) return Clock::time_point::max();
    return from + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// Gives 16 * 5 + 1 = 81 moves without rewinds and 16 * 13 + 1 = 209 with them.
Plan CoarseMoves(bool withRewinds) {
    Plan moves;
    for (int d = 0; d < 16; ++d) {
        for (int h : kShortHolds) moves.push_back({d, h});
        if (withRewinds)
            for (int h : kLongHolds) moves.push_back({d, h});
    }
    moves.push_back({-1, kWaitFrames});
    return moves;
}

SearchResult SearchPlans(HeadlessStage& stage, const Plan& moves, int maxDepth, int workers, Clock::time_point deadline,
                         bool quiet, const char* what) {
    SearchResult res;
    std::unordered_set<std::uint64_t> seen;
    // The start counts as seen, so a move that leads back to it opens no new node.
    seen.insert(CoarseKey());
    std::vector<Node> frontier{Node{}};
    for (int depth = 1; depth <= maxDepth && !frontier.empty(); ++depth) {
        std::vector<Job> jobs;
        jobs.reserve(frontier.size());
        for (const Node& n : frontier) {
            Job j;
            j.prefix = n.plan;
            for (const Move& m : moves) j.suffixes.push_back({m});
            jobs.push_back(std::move(j));
        }
        std::vector<Outcome> outs = RunBatch(stage, jobs, workers, deadline);
        res.plays += outs.size();
        std::vector<Node> next;
        std::size_t expected = 0;
        for (const Job& j : jobs) expected += j.suffixes.size();
        for (const Outcome& o : outs) {
            const Node& parent = frontier[o.job];
            const Move& m = moves[o.child];
            if (o.result == kClear) {
                // The whole layer is compared before stopping, so among clears with equally many
                // moves the one with fewest frames wins.
                if (!res.found || o.frames < res.frames) {
                    res.found = true;
                    res.plan = parent.plan;
                    res.plan.push_back(m);
                    res.rewinds = parent.rewinds + o.rewinds;
                    res.frames = o.frames;
                }
            } else if (o.result == kIdle && seen.insert(o.key).second) {
                Node child{parent.plan, parent.rewinds + o.rewinds};
                child.plan.push_back(m);
                next.push_back(std::move(child));
            }
        }
        res.states = seen.size();
        if (!quiet)
            std::printf("  %s: depth %d, %zu plays, %zu new states%s\n", what, depth, outs.size(), next.size(),
                        outs.size() < expected ? " (budget reached)" : "");
        std::fflush(stdout);
        if (res.found) break;
        // Fewer outcomes than plays asked for means the deadline cut the layer short; `exhausted`
        // stays false, as untried moves remain.
        if (outs.size() < expected) return res;
        frontier = std::move(next);
    }
    // An empty frontier means no unseen state was left to extend; stopping at maxDepth with states
    // still waiting does not count.
    res.exhausted = !res.found && frontier.empty();
    return res;
}

bool TunePlan(HeadlessStage& stage, const Plan& seed, int workers, Plan& best, std::uint64_t& plays) {
    static constexpr double kFine[] = {0.8, 1.0, 1.2, 1.4, 1.6, 1.8, 2.0, 2.2, 2.4, 2.7, 3.0, 3.6, 4.4};
    static constexpr double kCoarse[] = {1.0, 1.4, 1.8, 2.2, 3.0, 4.4};
    const int n = int(seed.size());
    if (n == 0) return false;
    const double* factors = n <= 3 ? kFine : kCoarse;
    const int nf = n <= 3 ? int(std::size(kFine)) : int(std::size(kCoarse));
    std::size_t combos = 1;
    for (int i = 0; i < n; ++i) {
        combos *= std::size_t(nf);
        // With six coarse factors, six moves give 46656 combinations and seven give 279936, so
        // longer plans are refused.
        if (combos > 200000) return false;
    }
    Job job;
    for (std::size_t c = 0; c < combos; ++c) {
        Plan plan = seed;
        // `c` is read as a number in base nf whose digit i picks the factor of move i. With 13
        // factors and two moves, c = 27 gives digits 1 and 2: factors 1.0 and 1.2.
        std::size_t k = c;
        for (int i = 0; i < n; ++i) {
            const int f = int(k % std::size_t(nf));
            k /= std::size_t(nf);
            int h = int(std::lround(seed[std::size_t(i)].hold * factors[f]));
            // For example 48 * 1.4 rounds to 67 and is cut to 50, while 66 * 0.8 rounds to 53 and
            // is raised to 64. Waits are limited the same way.
            if (seed[std::size_t(i)].hold < 60) h = std::min(h, 50);  // a plain walk stays a plain walk
            else h = std::max(h, 64);
            Move& m = plan[std::size_t(i)];
            m.hold = h;
            // RunMove turns only on a frame before the release, so a shortened hold pulls the turn
            // back with it.
            if (m.turns() && m.turnAt >= h) m.turnAt = h - 1;
        }
        job.suffixes.push_back(std::move(plan));
    }
    std::vector<Outcome> outs = RunBatch(stage, {job}, workers, Clock::time_point::max());
    plays += outs.size();
    std::vector<char> ok(combos, 0);
    for (const Outcome& o : outs) ok[o.child] = o.result == kClear;
    int bestScore = -1;
    for (std::size_t c = 0; c < combos; ++c) {
        if (!ok[c]) continue;
        int score = 0;
        std::size_t stride = 1;
        for (int i = 0; i < n; ++i, stride *= std::size_t(nf)) {
            const int f = int((c / stride) % std::size_t(nf));
            // Adding or subtracting nf^i changes the factor of move i alone; the checks on f stop
            // a carry into another move's digit. For c = 27 above the neighbours are 26, 28, 14
            // and 40.
            if (f > 0 && ok[c - stride]) ++score;
            if (f + 1 < nf && ok[c + stride]) ++score;
        }
        // Starting from -1 lets a clear with no clearing neighbour win, and ties keep the lowest
        // combination.
        if (score > bestScore) { bestScore = score; best = job.suffixes[c]; }
    }
    return bestScore >= 0;
}

}  // namespace solver
