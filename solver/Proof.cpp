#include "Proof.h"

#include <malloc.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "StateDigest.h"
#include "WorkerPool.h"
#include "player/PlayerManager.h"

namespace solver {

std::string ProofSpace::Text() const {
    std::string s = "every plan of up to " + std::to_string(presses) + " press" + (presses == 1 ? "" : "es") +
                    " with " + (rewinds == 0 ? std::string("no rewind") : "at most " + std::to_string(rewinds) +
                                                                              " rewind" + (rewinds == 1 ? "" : "s")) +
                    ": a push in any of the 16 directions, released at ";
    s += holdStep == 1 ? "every frame" : "every " + std::to_string(holdStep) + " frames";
    s += " before the rewind arms";
    if (rewinds > 0) s += " and every " + std::to_string(rewindStep) + " frames after";
    s += ", or held on to " + std::to_string(walkLimit) + " frames";
    if (turns > 0)
        s += ", turning " + std::string(turns == 1 ? "once" : std::to_string(turns) + " times") +
             " to any direction at " + (turnStep == 1 ? std::string("any frame") : "every " + std::to_string(turnStep) + " frames");
    else
        s += ", no turn within a press";
    if (waits.empty()) {
        s += "; each press as soon as the character stands still";
    } else {
        s += "; before a press a wait of";
        for (std::size_t i = 0; i < waits.size(); ++i) s += (i ? ", " : " ") + std::to_string(waits[i]);
        s += " frames or none";
    }
    char cell[96];
    std::snprintf(cell, sizeof cell, "; states merged with the character's position to %.3g units", positionCell);
    return s + cell;
}

namespace {

constexpr int kMaxPlan = 32;
constexpr std::size_t kTableBits = 22;  // 4M slots of the visited table
constexpr std::size_t kTableSize = std::size_t(1) << kTableBits;

// A slot holds a state's key (its top 60 bits) and the fewest presses it was reached with.
using Slot = std::atomic<std::uint64_t>;
constexpr std::uint64_t kPressBits = 0xF;

struct Shared {
    std::atomic<int> found;
    std::atomic<int> abort;
    std::atomic<int> incomplete;
    std::atomic<int> nextTask;
    std::atomic<std::uint64_t> states, tries, frames;
    std::atomic<int> planLock;
    int planLength;
    Move plan[kMaxPlan];
    char why[128];
    Slot table[kTableSize];
};

Shared* g_shared = nullptr;
const ProofSpace* g_space = nullptr;
DigestRule g_rule;

bool Stopping() { return g_shared->found.load(std::memory_order_relaxed) || g_shared->abort.load(std::memory_order_relaxed); }

void Incomplete(const char* why) {
    if (g_shared->incomplete.exchange(1) == 0) std::snprintf(g_shared->why, sizeof g_shared->why, "%s", why);
}

void Found(const Plan& plan) {
    if (g_shared->planLock.exchange(1) != 0) return;
    g_shared->planLength = int(std::min<std::size_t>(plan.size(), kMaxPlan));
    for (int i = 0; i < g_shared->planLength; ++i) g_shared->plan[i] = plan[std::size_t(i)];
    g_shared->found.store(1);
}

// True when the state is new, or is now reached with fewer presses (then it is explored again:
// it has more presses left than before).
bool Visit(std::uint64_t key, int presses, int rewinds) {
    key ^= std::uint64_t(rewinds + 1) * 0x9e3779b97f4a7c15ull;
    key &= ~kPressBits;
    if (key == 0) key = kPressBits + 1;
    const std::uint64_t mine = key | std::uint64_t(std::min(presses, int(kPressBits)));
    std::size_t i = std::size_t(key >> 4) & (kTableSize - 1);
    for (std::size_t probe = 0; probe < kTableSize / 2; ++probe, i = (i + 1) & (kTableSize - 1)) {
        Slot& s = g_shared->table[i];
        std::uint64_t v = s.load();
        for (;;) {
            if (v == 0) {
                if (!s.compare_exchange_weak(v, mine)) continue;
                if (g_shared->states.fetch_add(1) + 1 > kTableSize / 2) Incomplete("the visited table is full");
                return true;
            }
            if ((v & ~kPressBits) != key) break;
            if ((v & kPressBits) <= (mine & kPressBits)) return false;
            if (s.compare_exchange_weak(v, mine)) return true;
        }
    }
    Incomplete("the visited table is full");
    return false;
}

// Runs `body` in a child process and waits for it; the calling process keeps its world.
template <class Body> void InChild(Body body) {
    if (Stopping()) return;
    pid_t pid = ::fork();
    if (pid < 0) { Incomplete("a fork failed"); return; }
    if (pid == 0) {
        body();
        ::_exit(0);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) Incomplete("a try crashed");
}

// Runs `body` in this process when nothing is left for it to do afterwards (every caller is
// itself a child that exits next): a fork would only leave this process waiting for it.
template <class Body> void InChildOrHere(bool last, Body body) {
    if (!last) { InChild(body); return; }
    if (!Stopping()) body();
}

void Tick(HeadlessStage& s) {
    s.Tick();
    g_shared->frames.fetch_add(1, std::memory_order_relaxed);
}

Result SettleCounted(HeadlessStage& s) {
    const std::uint64_t before = s.frame();
    const Result r = s.Settle();
    g_shared->frames.fetch_add(s.frame() - before, std::memory_order_relaxed);
    return r;
}

void ExpandIdle(HeadlessStage& s, Plan& plan, int presses, int rewinds, bool mayWait);

// An idle state reached by `plan`: merged, then explored if it is new.
void Reached(HeadlessStage& s, Plan& plan, int presses, int rewinds, bool mayWait) {
    if (presses >= g_space->presses) return;
    if (!Visit(StateDigest(g_rule), presses, rewinds)) return;
    ExpandIdle(s, plan, presses, rewinds, mayWait);
}

// A press under way, `held` frames after its push; the stick points to `dir`.
void Walk(HeadlessStage& s, Plan& plan, int presses, int rewinds, Move move, int held, int turnsLeft) {
    for (; held < g_space->walkLimit; ) {
        if (Stopping()) return;
        if (turnsLeft > 0 && held > 0 && held % g_space->turnStep == 0) {
            const int now = move.turns() ? move.turnDir : move.dir;
            for (int d = 0; d < 16 && !Stopping(); ++d) {
                if (d == now) continue;
                InChild([&] {
                    s.PushTo(d);
                    Move turned = move;
                    turned.turnAt = held;
                    turned.turnDir = d;
                    Walk(s, plan, presses, rewinds, turned, held, turnsLeft - 1);
                });
            }
        }
        Tick(s);
        ++held;
        if (HeadlessStage::Cleared()) {
            move.hold = held;
            plan.push_back(move);
            Found(plan);
            return;
        }
        if (HeadlessStage::Lost()) return;
        PlayerManager* p = PlayerManager::uniqueInstance;
        if (!p) { Incomplete("the character went missing"); return; }
        const bool armed = p->m_alterEgoCanMove;
        const bool release = armed ? (rewinds < g_space->rewinds && held % g_space->rewindStep == 0)
                                   : held % g_space->holdStep == 0;
        if (!release) continue;
        // The walk ends with its last release: that try may take over this process.
        InChildOrHere(held >= g_space->walkLimit, [&] {
            g_shared->tries.fetch_add(1, std::memory_order_relaxed);
            Move done = move;
            done.hold = held;
            plan.push_back(done);
            const int before = s.rewinds;
            s.Release();
            const Result r = SettleCounted(s);
            if (r == kClear) { Found(plan); return; }
            if (r != kIdle) return;
            Reached(s, plan, presses, rewinds + (s.rewinds - before), true);
        });
    }
}

void Press(HeadlessStage& s, Plan& plan, int presses, int rewinds, int dir) {
    s.Press();
    for (int f = 0; f < kPushDelay; ++f) Tick(s);
    if (HeadlessStage::Cleared()) { Found(plan); return; }
    if (HeadlessStage::Lost()) return;
    s.PushTo(dir);
    Walk(s, plan, presses + 1, rewinds, Move{dir, 0, -1, 0}, 0, g_space->turns);
}

void Wait(HeadlessStage& s, Plan& plan, int presses, int rewinds, int frames) {
    g_shared->tries.fetch_add(1, std::memory_order_relaxed);
    plan.push_back(Move{-1, frames, -1, 0});
    for (int f = 0; f < frames; ++f) {
        Tick(s);
        if (HeadlessStage::Cleared()) { Found(plan); return; }
        if (HeadlessStage::Lost()) return;
    }
    const Result r = SettleCounted(s);
    if (r == kClear) { Found(plan); return; }
    if (r != kIdle) return;
    // One wait before a press: a second would only be a longer first.
    if (!Visit(StateDigest(g_rule), presses, rewinds)) return;
    ExpandIdle(s, plan, presses, rewinds, false);
}

void ExpandIdle(HeadlessStage& s, Plan& plan, int presses, int rewinds, bool mayWait) {
    if (mayWait)
        for (int w : g_space->waits) InChild([&] { Wait(s, plan, presses, rewinds, w); });
    for (int d = 0; d < 16; ++d) InChildOrHere(d == 15, [&] { Press(s, plan, presses, rewinds, d); });
}

}  // namespace

ProofResult Prove(HeadlessStage& stage, const ProofSpace& space, int workers, double timeLimit, bool quiet) {
    ProofResult res;
    const auto start = Clock::now();
    void* mem = ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (mem == MAP_FAILED) { res.unfinished = "no shared memory for the visited table"; return res; }
    // Fresh anonymous memory is zero: every counter and slot starts empty.
    g_shared = static_cast<Shared*>(mem);
    g_space = &space;
    // The rule is learnt on a copy: the stage itself stays at its first input.
    if (!LearnDigestRuleOnCopy(stage, space.positionCell, g_rule)) {
        res.unfinished = "the stage at rest could not be read";
        ::munmap(mem, sizeof(Shared));
        return res;
    }
    res.timed = g_rule.timed;
    Visit(StateDigest(g_rule), 0, 0);
    // Every fork copies the page table of every page this process holds: hand the heap's free
    // pages (what loading the stage left behind) back first, so no fork copies them.
    ::malloc_trim(0);
    // The first state's ways on are the tasks the workers share.
    const int tasks = int(space.waits.size()) + 16;
    std::fflush(stdout);
    std::vector<pid_t> pids;
    for (int w = 0; w < std::max(1, workers); ++w) {
        pid_t pid = ::fork();
        if (pid < 0) { Incomplete("a worker could not start"); break; }
        if (pid == 0) {
            for (int t; !Stopping() && (t = g_shared->nextTask.fetch_add(1)) < tasks;) {
                Plan plan;
                if (t < int(space.waits.size())) InChild([&] { Wait(stage, plan, 0, 0, space.waits[std::size_t(t)]); });
                else InChild([&] { Press(stage, plan, 0, 0, t - int(space.waits.size())); });
            }
            ::_exit(0);
        }
        pids.push_back(pid);
    }
    std::size_t running = pids.size();
    auto lastReport = Clock::now();
    while (running > 0) {
        int status = 0;
        pid_t done = ::waitpid(-1, &status, WNOHANG);
        if (done > 0) {
            for (pid_t& p : pids)
                if (p == done) { p = 0; --running; if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) Incomplete("a worker crashed"); }
            continue;
        }
        const double secs = std::chrono::duration<double>(Clock::now() - start).count();
        if (timeLimit > 0 && secs > timeLimit && !g_shared->abort.load()) {
            g_shared->abort.store(1);
            Incomplete("the time limit was reached");
        }
        if (!quiet && Clock::now() - lastReport > std::chrono::seconds(10)) {
            lastReport = Clock::now();
            std::printf("  ... %.0f s: %llu states, %llu tries, task %d of %d\n", secs,
                        (unsigned long long)g_shared->states.load(), (unsigned long long)g_shared->tries.load(),
                        std::min(g_shared->nextTask.load(), tasks), tasks);
            std::fflush(stdout);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    res.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    res.found = g_shared->found.load() != 0;
    for (int i = 0; res.found && i < g_shared->planLength; ++i) res.plan.push_back(g_shared->plan[i]);
    res.states = g_shared->states.load();
    res.tries = g_shared->tries.load();
    res.frames = g_shared->frames.load();
    // A clear found is a finding whatever else went wrong; no clear is a proof only when nothing did.
    res.complete = res.found || !g_shared->incomplete.load();
    if (!res.complete) res.unfinished = g_shared->why;
    ::munmap(mem, sizeof(Shared));
    g_shared = nullptr;
    return res;
}

}  // namespace solver
