/*
 * Plays moves on forked copies of a loaded stage and brings the results back through pipes. A
 * batch forks three levels deep: workers, one replay per job that plays the prefix, and one try
 * per suffix. Each try computes its own state key, since the state it reached exists only in that
 * process, and sends one fixed-size record down a pipe shared by the batch. A single play uses one
 * child and sends JSON text instead. In both cases the parent closes its write end and then reads
 * until the children's ends are closed too.
 */
#include "WorkerPool.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Transform.h"
#include "flow/InGameManager.h"
#include "level/ObstacleManager.h"
#include "player/PlayerManager.h"

namespace solver {

// POSIX keeps pipe writes of up to PIPE_BUF bytes whole, so records from tries running side by
// side cannot interleave and the reader can cut the stream by size alone.
static_assert(sizeof(Outcome) < PIPE_BUF, "an outcome is written in one piece");

// Loops because write may take only part of the data. It returns silently on an error, so the
// reading side must judge whether the data is complete.
void WriteAll(int fd, const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd, p, size);
        if (n <= 0) return;
        p += n;
        size -= std::size_t(n);
    }
}

namespace {
// The result depends on the order of the values, so callers must feed them in a fixed order.
std::uint64_t Mix(std::uint64_t h, std::int64_t v) {
    h ^= std::uint64_t(v) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h * 0x100000001b3ull;
}
// Rounds to the nearest cell: with size 2, values from -1 up to but not including 1 give 0, and 1
// gives 1.
std::int64_t Cell(float v, float size) { return std::int64_t(std::floor(v / size + 0.5f)); }
}  // namespace

std::uint64_t CoarseKey() {
    std::uint64_t h = 1469598103934665603ull;
    if (PlayerManager* p = PlayerManager::uniqueInstance) {
        engine::Vec3 pos = p->transform().position();
        h = Mix(h, Cell(pos.x, 2.f));
        h = Mix(h, Cell(pos.y, 1.f));
        h = Mix(h, Cell(pos.z, 2.f));
        // Sixteen facings of 22.5 degrees; the mask wraps the circle, so 350 degrees rounds to 16
        // and becomes 0, the same as facing 0.
        h = Mix(h, Cell(p->transform().eulerAngles().y, 22.5f) & 15);
    }
    InGameManager* game = InGameManager::uniqueInstance;
    if (!game || game->m_stageNum < 1 || game->m_stageNum > int(game->m_stageObj.size())) return h;
    engine::GameObject* stage = game->m_stageObj[std::size_t(game->m_stageNum - 1)];
    const int bridge = engine::LayerFromName("Bridge");
    std::vector<engine::Transform*> pending{&stage->transform()};
    while (!pending.empty()) {
        engine::Transform* t = pending.back();
        pending.pop_back();
        engine::GameObject& o = t->gameObject();
        h = Mix(h, o.activeSelf() ? 1 : 0);
        // A hidden object counts only as hidden; its subtree is not walked.
        if (!o.activeSelf()) continue;
        h = Mix(h, o.layer());
        // States that differ only in where a Bridge-layer object stands share a key.
        if (o.layer() != bridge) {
            const engine::Vec3 lp = t->localPosition();
            h = Mix(h, Cell(lp.x, 1.f));
            h = Mix(h, Cell(lp.y, 1.f));
            h = Mix(h, Cell(lp.z, 1.f));
        }
        if (auto* obs = o.GetComponent<ObstacleManager>()) h = Mix(h, obs->m_isSwitchClick ? 2 : 3);
        for (engine::Transform* c : t->children()) pending.push_back(c);
    }
    return h;
}

std::vector<Outcome> RunBatch(HeadlessStage& stage, const std::vector<Job>& jobs, int workers,
                              Clock::time_point deadline) {
    std::vector<Outcome> out;
    if (jobs.empty()) return out;
    std::fflush(stdout);
    std::fflush(stderr);
    int fds[2];
    if (::pipe(fds) != 0) return out;
    std::vector<pid_t> pids;
    const int n = std::max(1, std::min<int>(workers, int(jobs.size())));
    for (int w = 0; w < n; ++w) {
        pid_t pid = ::fork();
        if (pid < 0) break;
        if (pid > 0) { pids.push_back(pid); continue; }
        ::close(fds[0]);
        // Jobs are dealt out in strides: with 3 workers and 8 jobs, worker 1 takes jobs 1, 4 and
        // 7.
        for (std::size_t j = std::size_t(w); j < jobs.size(); j += std::size_t(n)) {
            if (Clock::now() > deadline) break;
            pid_t replay = ::fork();
            if (replay == 0) {
                // The prefix is played once per job; each suffix then forks from the state it
                // reached.
                const Result pre = RunMoves(stage, jobs[j].prefix);
                for (std::size_t c = 0; c < jobs[j].suffixes.size(); ++c) {
                    if (Clock::now() > deadline) break;
                    // A prefix that does not end idle leaves nothing to continue from, so its
                    // suffixes are reported as broken without being played.
                    if (pre != kIdle) {
                        Outcome o{std::uint32_t(j), std::uint32_t(c), kBroken, 0, 0, 0};
                        WriteAll(fds[1], &o, sizeof o);
                        continue;
                    }
                    pid_t tryPid = ::fork();
                    if (tryPid == 0) {
                        // The copy inherits the prefix's rewinds; subtracting them leaves those of
                        // the suffix. The frame count below is not reduced this way.
                        const int before = stage.rewinds;
                        Outcome o;
                        o.job = std::uint32_t(j);
                        o.child = std::uint32_t(c);
                        o.result = RunMoves(stage, jobs[j].suffixes[c]);
                        o.rewinds = stage.rewinds - before;
                        o.key = o.result == kIdle ? CoarseKey() : 0;
                        o.frames = stage.frame();
                        WriteAll(fds[1], &o, sizeof o);
                        ::_exit(0);
                    }
                    // Waiting here keeps each worker to one try at a time, so `workers` bounds the
                    // plays running at once.
                    if (tryPid > 0) ::waitpid(tryPid, nullptr, 0);
                }
                ::_exit(0);
            }
            if (replay > 0) ::waitpid(replay, nullptr, 0);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    Outcome o;
    std::size_t have = 0;
    char* buf = reinterpret_cast<char*>(&o);
    for (;;) {
        // A read may end inside a record; `have` keeps the part received until the rest arrives.
        ssize_t r = ::read(fds[0], buf + have, sizeof o - have);
        if (r <= 0) break;
        have += std::size_t(r);
        if (have == sizeof o) { out.push_back(o); have = 0; }
    }
    ::close(fds[0]);
    for (pid_t p : pids) ::waitpid(p, nullptr, 0);
    // Records arrive in the order tries finish. Skipped suffixes leave gaps, so match results by
    // job and child, not by index.
    std::sort(out.begin(), out.end(), [](const Outcome& a, const Outcome& b) {
        return a.job != b.job ? a.job < b.job : a.child < b.child;
    });
    return out;
}

PlanPlay PlayInChild(HeadlessStage& stage, const Plan& plan) {
    PlanPlay play;
    std::fflush(stdout);
    int fds[2];
    if (::pipe(fds) != 0) return play;
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        const int before = stage.rewinds;
        std::vector<int> per;
        const Result r = RunMoves(stage, plan, &per);
        // Frames are taken here, before the extra ticks after a clear; the events are added after
        // them.
        Json j = {{"result", int(r)}, {"rewinds", stage.rewinds - before}, {"per", per}, {"frames", stage.frame()}};
        if (r == kClear) {
            for (int f = 0; f < 600 && HeadlessStage::Cleared(); ++f) stage.Tick();
        }
        j["events"] = stage.events;
        const std::string text = j.dump();
        WriteAll(fds[1], text.data(), text.size());
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string text;
    char buf[4096];
    for (;;) {
        ssize_t r = ::read(fds[0], buf, sizeof buf);
        if (r <= 0) break;
        text.append(buf, std::size_t(r));
    }
    ::close(fds[0]);
    if (pid > 0) ::waitpid(pid, nullptr, 0);
    // Parsing without exceptions turns empty or cut-off text into a non-object, so a failed fork
    // or a child that died early leaves `ran` false.
    Json j = Json::parse(text, nullptr, false);
    if (!j.is_object()) return play;
    play.ran = true;
    play.cleared = j["result"] == int(kClear);
    play.died = j["result"] == int(kDead);
    play.rewinds = j["rewinds"];
    play.moveRewinds = j["per"].get<std::vector<int>>();
    play.frames = j["frames"];
    play.events = j["events"];
    return play;
}

}  // namespace solver
