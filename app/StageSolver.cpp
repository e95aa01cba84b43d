/*
 * Searches for plans of walks and waits that clear a stage, measures how forgiving their rewinds
 * are, and checks or writes solution files. MakeSim brings one world to its first accepted input;
 * from then on that world stands still, and each try runs in a forked copy of the process that
 * reports through a pipe. Search extends plans move by move with RunBatch and drops those that
 * reach a state already seen. WindowsOf, Centred and TuneScript vary the hold times of a known
 * plan by the same means. RunSolver chooses between tuning, checking and solving from the options.
 */
#include "StageSolver.h"

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unordered_set>

#include "StageSolutions.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/video/VideoClipLibrary.h"
#include "engine/scene/JsonFile.h"
#include "engine/scene/SceneLoader.h"
#include "flow/InGameManager.h"
#include "level/ObstacleManager.h"
#include "player/PlayerManager.h"

namespace app {

namespace {

using Clock = std::chrono::steady_clock;

// Where the finger lands, and how far it pushes (screen pixels of the 540 x 960 headless screen).
constexpr double kPressX = 0.5, kPressY = 0.6;
// A length in pixels; Direction divides it by the width and the height separately, so the push is
// equally long in all 16 directions although the screen is not square.
constexpr double kPushPixels = 65.0;
// Frames between the press and the push: the stick centres under the finger first.
constexpr int kPushDelay = 2;
// Frames the character must stand still after a move before the next one starts.
constexpr int kSettleFrames = 3;
// A move that has not settled this long after its release is given up.
constexpr int kSettleLimit = 900;
// The tutorial popup's OK button, tapped when a stage waits on one before play.
constexpr double kOkX = 0.5, kOkY = 0.745;
constexpr int kPopupWaitFrames = 240;
// The OK of the new-chapter board.
constexpr double kChapterOkX = 0.5, kChapterOkY = 0.65;

// Hold times tried, in frames from the push to the release. The rewind arms one second
// (60 frames) into a walk: the first group lets go before it, the second after.
constexpr int kShortHolds[] = {6, 14, 24, 36, 48};
constexpr int kLongHolds[] = {66, 76, 90, 108, 130, 160, 200, 260};
constexpr int kWaitFrames = 40;

// How a move or a plan ended. Only kIdle lets a plan go on. kStuck means the character did not
// settle in time; kBroken means there was no player, or the moves before the tried ones did not
// end idle.
enum Result : std::int32_t { kIdle = 0, kClear = 1, kDead = 2, kStuck = 3, kBroken = 4 };

// Goes through text to get the double nearest to four decimals: 0.62037 becomes 0.6204. The
// position that is played is then the same short number that the script stores.
double Rounded(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", v);
    return std::strtod(text, nullptr);
}

struct Push { double x, y; };
// Position of the finger after a push in one of 16 directions, as fractions of the screen with y
// growing downwards. Direction 0 pushes up, 4 right, 8 down and 12 left: direction 4 gives
// (0.6204, 0.6), direction 0 gives (0.5, 0.5323). The mask wraps larger numbers round; waits,
// which have a negative direction, are handled before this is called.
Push Direction(int dir) {
    static Push table[16];
    static bool built = false;
    if (!built) {
        for (int d = 0; d < 16; ++d) {
            const double a = d * (2.0 * M_PI / 16.0);
            table[d] = {Rounded(kPressX + kPushPixels * std::sin(a) / 540.0),
                        Rounded(kPressY - kPushPixels * std::cos(a) / 960.0)};
        }
        built = true;
    }
    return table[dir & 15];
}

// One stage in one world, driven frame by frame; the pointer events it feeds are recorded as a
// script that replays the same play from a fresh start.
struct Sim {
    // The order of the members matters: the world holds the address of `prefs`, and members are
    // destroyed from last to first, so platform and world are gone before the store.
    engine::PrefsStore prefs;
    std::unique_ptr<engine::World> world;
    std::unique_ptr<Platform> platform;
    float dt = 1.f / 60.f;
    Json events = Json::array();
    int rewinds = 0;
    bool wasRewinding = false;

    std::uint64_t frame() const { return world->time.frameCount; }

    // Records an event and feeds it to the input in one step, so that script and play cannot
    // differ. The event carries the frame count before the coming tick, which is the number a
    // replay looks up just before it ticks.
    void Queue(const char* type, double x, double y, bool hasPos = true) {
        engine::Input& in = world->input;
        // Script positions count from the top, input pixels from the bottom: (0.5, 0.6) on a 540 x
        // 960 screen becomes (270, 384).
        engine::Vec2 pixels{float(x) * float(in.screenWidth), (1.f - float(y)) * float(in.screenHeight)};
        Json e = {{"frame", frame()}, {"type", type}};
        if (hasPos) { e["x"] = x; e["y"] = y; }
        events.push_back(e);
        if (std::strcmp(type, "down") == 0) in.QueueDown(pixels);
        else if (std::strcmp(type, "move") == 0) in.QueueMove(pixels);
        else in.QueueUp();
    }

    void Tick() {
        world->Tick(dt);
        if (PlayerManager* p = PlayerManager::uniqueInstance) {
            // Counts only the change from not rewinding to rewinding, the same way as
            // PlayStageSolution, so both report the same number for the same play.
            if (p->m_isRewinding && !wasRewinding) ++rewinds;
            wasRewinding = p->m_isRewinding;
        }
    }

    static eGameState State() { return InGameManager::CurState(); }
    // A new move may begin only when all of these hold; a finger still down or a rewind still
    // running would mix the last move into the next one.
    static bool AcceptsInput() {
        PlayerManager* p = PlayerManager::uniqueInstance;
        return State() == eGameState::Start && p && p->m_canTouch && !p->m_isMouseDown && !p->m_isRewinding;
    }
};

// Builds the starting point that all tries are forked from: the stage loaded and waiting for its
// first input. Returns null with `error` set when the platform or the scene fails, the slot is
// beyond the scene's stages, or no input is accepted within 1200 passes of the loop. Taps needed
// on the way are recorded in `events`, so a script written later contains them too.
std::unique_ptr<Sim> MakeSim(int slot, const Options& options, const Paths& paths, std::string& error) {
    auto sim = std::make_unique<Sim>();
    sim->dt = float(options.dt);
    // The same start as a solution replay: an in-memory store, the slot as a returning player.
    sim->prefs.Open(":memory:");
    sim->prefs.SetInt("CurStage", slot);
    sim->prefs.SetInt("RealCurStage", slot);
    sim->prefs.SetInt("IsItFirstTime", 1);
    sim->world = std::make_unique<engine::World>();
    // Seed, prefs and time step have to equal those of PlayStageSolution, or the recorded frame
    // numbers would no longer fit the replay.
    sim->world->random.Seed(options.seed);
    sim->world->prefs = &sim->prefs;
    sim->world->synchronousLoads = true;
    engine::SceneLoader::InstallSceneSource(*sim->world, paths.scenes);
    Options headless = options;
    headless.headless = true;
    sim->platform = CreatePlatform(*sim->world, headless, paths, error);
    // The promotional clips play in real time and would be read through one file offset shared by
    // every forked try: the solver goes without them (they never touch play).
    engine::VideoClipLibrary::Get().SetClipsEnabled(false);
    if (!sim->platform || !sim->world->LoadSceneNow(kGameScene, &error)) {
        if (error.empty()) error = "the game scene did not load";
        return nullptr;
    }
    // Past the authored stages the game draws a random one: the solver only takes real slots.
    if (auto* game = sim->world->scene().FindObjectOfType<InGameManager>(true); !game || slot > int(game->m_stageObj.size())) {
        error = "slot " + std::to_string(slot) + " is not a stage of the game scene (it has " +
                std::to_string(game ? game->m_stageObj.size() : 0) + ")";
        return nullptr;
    }
    // Bring the stage to its first input; a tutorial popup that holds the start gets its OK.
    bool tapped = false;
    std::uint64_t chapterTapFrame = 0;
    for (int f = 0; f < 1200; ++f) {
        // A chapter's first stage opens under the new-chapter board: a player closes it with its OK.
        InGameManager* game = InGameManager::uniqueInstance;
        // The board is tapped again if it is still open 30 frames after the last tap. Input may
        // already be accepted while it is showing, which is why the return below also asks for the
        // board to be gone.
        if (Sim::AcceptsInput() && game && game->m_newChapterObj && game->m_newChapterObj->activeInHierarchy() &&
            sim->frame() >= chapterTapFrame) {
            sim->Queue("down", kChapterOkX, kChapterOkY);
            sim->Tick();
            sim->Tick();
            sim->Queue("up", kChapterOkX, kChapterOkY, false);
            chapterTapFrame = sim->frame() + 30;
        }
        if (Sim::AcceptsInput() && !(game && game->m_newChapterObj && game->m_newChapterObj->activeInHierarchy()))
            return sim;
        // Tapped once at most, from frame 250 on, and only while the game is still in Ready; a
        // stage that starts by itself never gets this tap.
        if (!tapped && sim->frame() >= std::uint64_t(kPopupWaitFrames) + 10 && Sim::State() == eGameState::Ready) {
            sim->Queue("down", kOkX, kOkY);
            sim->Tick();
            sim->Tick();
            sim->Queue("up", kOkX, kOkY, false);
            tapped = true;
        }
        sim->Tick();
    }
    error = "the stage never accepted input";
    return nullptr;
}

engine::GameObject* ActiveStage() {
    InGameManager* game = InGameManager::uniqueInstance;
    // m_stageNum counts from 1 while the list counts from 0, so both ends are checked before the
    // subtraction.
    if (!game || game->m_stageNum < 1 || game->m_stageNum > int(game->m_stageObj.size())) return nullptr;
    return game->m_stageObj[game->m_stageNum - 1];
}

// Folds one value into the hash. The result depends on the order of the calls, so StateKey must
// visit its values in the same order each time.
std::uint64_t Mix(std::uint64_t h, std::int64_t v) {
    h ^= std::uint64_t(v) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h * 0x100000001b3ull;
}
// Number of the grid cell whose centre is nearest. With size 2 all values from 1.0 up to just
// below 3.0 fall into cell 1; floor keeps this even for negative values too.
std::int64_t Cell(float v, float size) { return std::int64_t(std::floor(v / size + 0.5f)); }

// The state a plan has reached: the character's cell and facing, and every piece of the stage
// (active, layer, where it stands, whether its switch is used).
std::uint64_t StateKey() {
    // Two plans that end with the same key are taken as the same state, and Search carries on only
    // the first. Coarser cells make the search smaller but merge more positions; finer ones do the
    // opposite.
    std::uint64_t h = 1469598103934665603ull;
    if (PlayerManager* p = PlayerManager::uniqueInstance) {
        engine::Vec3 pos = p->transform().position();
        h = Mix(h, Cell(pos.x, 2.f));
        h = Mix(h, Cell(pos.y, 1.f));
        h = Mix(h, Cell(pos.z, 2.f));
        // Sixteen facings of 22.5 degrees; the mask joins the ends of the circle, so 355 degrees
        // gives cell 16 and then 0, the same as facing 0.
        h = Mix(h, Cell(p->transform().eulerAngles().y, 22.5f) & 15);
    }
    engine::GameObject* stage = ActiveStage();
    if (!stage) return h;
    const int bridge = engine::LayerFromName("Bridge");
    // A stack of its own in place of recursion. Children are pushed in their stored order, which
    // keeps the sequence of mixed values the same for equal stages.
    std::vector<engine::Transform*> pending{&stage->transform()};
    while (!pending.empty()) {
        engine::Transform* t = pending.back();
        pending.pop_back();
        engine::GameObject& o = t->gameObject();
        h = Mix(h, o.activeSelf() ? 1 : 0);
        // The 0 mixed in above already tells that the piece is gone; its children are not visited,
        // so changes below an inactive piece do not make a new state.
        if (!o.activeSelf()) continue;
        h = Mix(h, o.layer());
        // A piece on the Bridge layer counts by its activity, layer and switch, but not by its
        // position, so a bridge in motion does not yield a new state for every place it passes.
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

// Plays one move from a state that accepts input; ends once the character stands still and
// accepts input again, or the stage is cleared or lost.
Result RunMove(Sim& sim, const SolverMove& m) {
    if (m.dir < 0) {
        for (int f = 0; f < m.hold; ++f) {
            sim.Tick();
            if (Sim::State() == eGameState::Clear) return kClear;
            if (Sim::State() == eGameState::End) return kDead;
        }
    } else {
        const Push push = Direction(m.dir);
        sim.Queue("down", kPressX, kPressY);
        for (int f = 0; f < kPushDelay; ++f) sim.Tick();
        sim.Queue("move", push.x, push.y);
        for (int f = 0; f < m.hold; ++f) {
            sim.Tick();
            if (Sim::State() == eGameState::Clear) {
                // The finger is lifted even though the stage is won, so the recorded script ends
                // with a release and not in the middle of a press.
                sim.Queue("up", 0, 0, false);
                sim.Tick();
                return kClear;
            }
            if (Sim::State() == eGameState::End) return kDead;
        }
        sim.Queue("up", 0, 0, false);
    }
    // No real height is near this value, so the first tick can never count as still; the earliest
    // a move can settle is on the fourth tick.
    float lastY = 1e9f;
    int still = 0;
    for (int f = 0; f < kSettleLimit; ++f) {
        sim.Tick();
        const eGameState s = Sim::State();
        if (s == eGameState::Clear) return kClear;
        if (s == eGameState::End) return kDead;
        PlayerManager* p = PlayerManager::uniqueInstance;
        if (!p) return kBroken;
        const float y = p->transform().position().y;
        // Any frame that refuses input or changes the height by a thousandth or more starts the
        // count again, so a character that is falling or riding a lift is not taken as settled.
        still = (Sim::AcceptsInput() && std::abs(y - lastY) < 1e-3f) ? still + 1 : 0;
        lastY = y;
        if (still >= kSettleFrames) return kIdle;
    }
    return kStuck;
}

// Plays moves in order; stops at the first that does not end idle.
Result RunMoves(Sim& sim, const std::vector<SolverMove>& moves, std::vector<int>* moveRewinds = nullptr) {
    // An empty plan ends idle, which lets a search start from the untouched state.
    Result r = kIdle;
    for (const SolverMove& m : moves) {
        const int before = sim.rewinds;
        r = RunMove(sim, m);
        // One entry for each move played, including the one that stopped the plan; the list is
        // therefore shorter than the plan when it ends early.
        if (moveRewinds) moveRewinds->push_back(sim.rewinds - before);
        if (r != kIdle) break;
    }
    return r;
}

// What one try sends back through the pipe as raw bytes. `job` and `child` are indexes into the
// batch, needed because outcomes arrive in no fixed order. `key` is meaningful only for kIdle.
struct Outcome {
    std::uint32_t job = 0, child = 0;
    std::int32_t result = kBroken, rewinds = 0;
    std::uint64_t key = 0, frames = 0;
};
// All the tries write into one pipe. POSIX keeps writes of up to PIPE_BUF bytes whole; larger
// records could be interleaved, and the reader, which cuts the stream into records of fixed size,
// would lose its place.
static_assert(sizeof(Outcome) < PIPE_BUF, "an outcome is written in one piece");

// Plans that share their beginning. The prefix is played once and each suffix is forked from the
// state it reaches, so 81 suffixes cost one replay of the prefix and not 81.
struct Job {
    std::vector<SolverMove> prefix;
    std::vector<std::vector<SolverMove>> suffixes;
};

void WriteAll(int fd, const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        // write() may accept only part of the data, so the loop goes on from where it stopped;
        // after an error the rest is dropped.
        ssize_t n = ::write(fd, p, size);
        if (n <= 0) return;
        p += n;
        size -= std::size_t(n);
    }
}

// Runs every suffix of every job from the state its prefix reaches, on `threads` worker
// processes forked from `sim` (which stays untouched). Suffixes not started by `deadline` are
// skipped. Outcomes come back sorted by job and suffix.
std::vector<Outcome> RunBatch(Sim& sim, const std::vector<Job>& jobs, int threads, Clock::time_point deadline) {
    // Three levels of processes: a worker goes through its share of jobs, forks a replay that
    // plays the job's prefix, and the replay forks one try per suffix. Each try changes only its
    // own copy of the memory, including the process-wide game singletons, so the next suffix
    // starts from the same state. Children leave with _exit, which runs none of the parent's
    // cleanup.
    std::vector<Outcome> out;
    if (jobs.empty()) return out;
    // A fork copies text that is still buffered; writing it out first keeps a child from printing
    // it a second time.
    std::fflush(stdout);
    std::fflush(stderr);
    int fds[2];
    if (::pipe(fds) != 0) return out;
    std::vector<pid_t> workers;
    // Never more workers than jobs, and at least one. A batch of a single job is thus played by
    // one worker, one suffix after another.
    const int n = std::max(1, std::min<int>(threads, int(jobs.size())));
    for (int w = 0; w < n; ++w) {
        pid_t pid = ::fork();
        if (pid < 0) break;
        if (pid > 0) { workers.push_back(pid); continue; }
        ::close(fds[0]);
        // Jobs are dealt out in turn, without any talk between the workers: of four workers,
        // number 1 takes jobs 1, 5, 9 and so on.
        for (std::size_t j = std::size_t(w); j < jobs.size(); j += std::size_t(n)) {
            if (Clock::now() > deadline) break;
            pid_t replay = ::fork();
            if (replay == 0) {
                const Result pre = RunMoves(sim, jobs[j].prefix);
                for (std::size_t c = 0; c < jobs[j].suffixes.size(); ++c) {
                    if (Clock::now() > deadline) break;
                    // A prefix that does not end idle still reports each suffix, as kBroken.
                    // Search compares the number of outcomes with the number expected, and silence
                    // here would look like a spent budget.
                    if (pre != kIdle) {
                        Outcome o{std::uint32_t(j), std::uint32_t(c), kBroken, 0, 0, 0};
                        WriteAll(fds[1], &o, sizeof o);
                        continue;
                    }
                    pid_t tryPid = ::fork();
                    if (tryPid == 0) {
                        const int before = sim.rewinds;
                        Outcome o;
                        o.job = std::uint32_t(j);
                        o.child = std::uint32_t(c);
                        o.result = RunMoves(sim, jobs[j].suffixes[c]);
                        // Rewinds are those of the suffix alone, so the caller adds them to the
                        // parent's; frames is the world's full count, prefix included.
                        o.rewinds = sim.rewinds - before;
                        o.key = o.result == kIdle ? StateKey() : 0;
                        o.frames = sim.frame();
                        WriteAll(fds[1], &o, sizeof o);
                        ::_exit(0);
                    }
                    // Waiting here keeps each worker to one running try, so `threads` bounds the
                    // number of plays at any moment.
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
    // The parent has just closed its own write end, so read() returns 0 once every child has gone;
    // with that end open the loop would never finish. A read may also stop inside a record, and
    // `have` keeps the part received so far.
    for (;;) {
        ssize_t r = ::read(fds[0], buf + have, sizeof o - have);
        if (r <= 0) break;
        have += std::size_t(r);
        if (have == sizeof o) { out.push_back(o); have = 0; }
    }
    ::close(fds[0]);
    // Collected only after the pipe is drained: workers with a full pipe would block in write()
    // and never exit.
    for (pid_t p : workers) ::waitpid(p, nullptr, 0);
    // Arrival order depends on timing. Sorting makes the choice between equal clears, and between
    // plans that reach the same state, independent of it.
    std::sort(out.begin(), out.end(), [](const Outcome& a, const Outcome& b) {
        return a.job != b.job ? a.job < b.job : a.child < b.child;
    });
    return out;
}

// The moves tried from every state: 16 directions times 5 short holds and one wait make 81; with
// the 8 long holds it is 209. Search uses the position in this list as the suffix number.
std::vector<SolverMove> MoveSet(bool withRewinds) {
    std::vector<SolverMove> moves;
    for (int d = 0; d < 16; ++d) {
        for (int h : kShortHolds) moves.push_back({d, h});
        if (withRewinds)
            for (int h : kLongHolds) moves.push_back({d, h});
    }
    moves.push_back({-1, kWaitFrames});
    return moves;
}

// A plan worth extending, with the rewinds counted along it. Only the moves are kept, not the
// world they lead to; the next depth plays them again from the start.
struct Node {
    std::vector<SolverMove> plan;
    int rewinds = 0;
};

struct SearchResult {
    bool found = false;
    std::vector<SolverMove> plan;
    int rewinds = 0;
    std::uint64_t frames = 0;
    // True only when no unseen state was left to extend. Stopping at the depth limit with states
    // left, or at the deadline, leaves it false.
    bool exhausted = false;
    std::uint64_t plays = 0, states = 0;
};

// Breadth-first over plans: the first layer that clears gives the shortest plan (fewest moves,
// then fewest frames). With `wantRewindFree` only a rewind-free clear counts.
SearchResult Search(Sim& sim, const std::vector<SolverMove>& moves, int maxDepth, int threads,
                    Clock::time_point deadline, bool quiet, const char* what) {
    SearchResult res;
    std::unordered_set<std::uint64_t> seen;
    // The starting state counts as seen, so a move that leads back to it, such as a wait in which
    // nothing changes, is not carried on.
    seen.insert(StateKey());
    std::vector<Node> frontier{Node{}};
    for (int depth = 1; depth <= maxDepth && !frontier.empty(); ++depth) {
        std::vector<Job> jobs;
        jobs.reserve(frontier.size());
        for (const Node& n : frontier) {
            Job j;
            j.prefix = n.plan;
            // Each suffix is a single move in the order of `moves`, which lets `o.child` below
            // serve directly as an index into that list.
            for (const SolverMove& m : moves) j.suffixes.push_back({m});
            jobs.push_back(std::move(j));
        }
        std::vector<Outcome> outs = RunBatch(sim, jobs, threads, deadline);
        res.plays += outs.size();
        std::vector<Node> next;
        std::size_t expected = 0;
        for (const Job& j : jobs) expected += j.suffixes.size();
        for (const Outcome& o : outs) {
            const Node& parent = frontier[o.job];
            const SolverMove& m = moves[o.child];
            if (o.result == kClear) {
                // All clears of one depth have the same number of moves, so the frame count
                // decides; on a tie the first in sorted order stays.
                if (!res.found || o.frames < res.frames) {
                    res.found = true;
                    res.plan = parent.plan;
                    res.plan.push_back(m);
                    res.rewinds = parent.rewinds + o.rewinds;
                    res.frames = o.frames;
                }
            } else if (o.result == kIdle && seen.insert(o.key).second) {
                // Reached only if insert() found the key to be new, so each state enters the
                // frontier once, by the first plan that got there.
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
        // Fewer outcomes than expected means that some tries of this depth are absent. The search
        // ends here without claiming to be exhausted.
        if (outs.size() < expected) return res;
        frontier = std::move(next);
    }
    res.exhausted = !res.found && frontier.empty();
    return res;
}

PlanPlay PlayInChild(Sim& sim, const std::vector<SolverMove>& plan) {
    // Plays one plan in a fork, so `sim` stays at its starting state and can be used again. The
    // child sends its result as JSON text, because the event list has no fixed size. If the pipe
    // or the fork fails, the default PlanPlay comes back, which RunSolver and Centred handle as a
    // plan that did not clear.
    PlanPlay play;
    std::fflush(stdout);
    int fds[2];
    if (::pipe(fds) != 0) return play;
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        const int before = sim.rewinds;
        std::vector<int> per;
        const Result r = RunMoves(sim, plan, &per);
        // A clear is seen through to the next stage, as a replay of the script would.
        Json j = {{"result", int(r)}, {"rewinds", sim.rewinds - before}, {"per", per}, {"frames", sim.frame()}};
        if (r == kClear) {
            // Runs on until the game leaves Clear, for 600 ticks at most. Frames and rewinds were
            // taken before this loop, so they describe the plan up to its clear.
            for (int f = 0; f < 600 && InGameManager::uniqueInstance &&
                            InGameManager::uniqueInstance->m_curGameState == eGameState::Clear; ++f)
                sim.Tick();
        }
        // The child inherited the events of MakeSim, so the list begins with any popup taps and is
        // a complete script from a fresh start.
        j["events"] = sim.events;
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
    // Exceptions are switched off: empty or cut-off text gives a value that is not an object and
    // is turned away by the next line.
    Json j = Json::parse(text, nullptr, false);
    if (!j.is_object()) return play;
    play.cleared = j["result"] == int(kClear);
    play.died = j["result"] == int(kDead);
    play.rewinds = j["rewinds"];
    play.moveRewinds = j["per"].get<std::vector<int>>();
    play.frames = j["frames"];
    play.script = {{"events", j["events"]}};
    return play;
}

// A release counts as inside the window when the rest of the plan still clears, its next walk
// re-aimed by up to two of the 16 directions if need be: a player who lands a little elsewhere
// steers the next walk accordingly.
constexpr int kReaims[] = {0, 1, -1, 2, -2};

std::vector<ReleaseWindow> WindowsOf(Sim& sim, const std::vector<SolverMove>& plan, const PlanPlay& play, int reach,
                                     int threads, std::uint64_t* plays) {
    // For each walk that rewound, finds by how many frames its release can move earlier or later,
    // up to `reach`, with the rest of the plan still clearing. One job is made per such walk: its
    // prefix is the plan before it, its suffixes are the changed walk with everything that
    // follows.
    std::vector<ReleaseWindow> windows;
    std::vector<Job> jobs;
    std::vector<int> moveOf, aims;
    for (std::size_t i = 0; i < plan.size() && i < play.moveRewinds.size(); ++i) {
        if (play.moveRewinds[i] == 0 || plan[i].dir < 0) continue;
        Job j;
        j.prefix.assign(plan.begin(), plan.begin() + long(i));
        // Only a following walk can be re-aimed; before a wait, or at the end of the plan, each
        // shift is tried once.
        const bool reaim = i + 1 < plan.size() && plan[i + 1].dir >= 0;
        const int na = reaim ? int(std::size(kReaims)) : 1;
        for (int sign : {-1, 1}) {
            for (int k = 1; k <= reach; ++k) {
                for (int a = 0; a < na; ++a) {
                    // The order of the suffixes is what the evaluation below relies on: first all
                    // earlier releases, then all later ones, by growing shift, with the aims of
                    // one shift side by side. With a reach of 40 and 5 aims, 3 frames later with
                    // the third aim is number (40 + 2) * 5 + 2 = 212.
                    std::vector<SolverMove> s(plan.begin() + long(i), plan.end());
                    s[0].hold = std::max(1, s[0].hold + sign * k);
                    // Adding 16 first keeps the remainder positive: direction 0 turned by -2
                    // becomes 14.
                    if (reaim) s[1].dir = (s[1].dir + kReaims[a] + 16) % 16;
                    j.suffixes.push_back(std::move(s));
                }
            }
        }
        jobs.push_back(std::move(j));
        moveOf.push_back(int(i));
        aims.push_back(na);
    }
    std::vector<Outcome> outs = RunBatch(sim, jobs, threads, Clock::time_point::max());
    if (plays) *plays += outs.size();
    for (std::size_t j = 0; j < jobs.size(); ++j) {
        const std::size_t na = std::size_t(aims[j]);
        // One flag per shift, set if any of its aims clears. Number 212 from the example above
        // belongs to flag 212 / 5 = 42, which is 3 frames later.
        std::vector<bool> ok(jobs[j].suffixes.size() / na, false);
        for (const Outcome& o : outs)
            if (o.job == j && o.result == kClear) ok[o.child / na] = true;
        // The window grows from the plan's own release outwards and ends at the first shift that
        // fails: if 1 to 5 frames earlier clear, 6 does not and 7 does, `earlier` is 5.
        ReleaseWindow w;
        w.move = moveOf[j];
        while (w.earlier < reach && ok[std::size_t(w.earlier)]) ++w.earlier;
        while (w.later < reach && ok[std::size_t(reach + w.later)]) ++w.later;
        windows.push_back(w);
    }
    return windows;
}

// The moment `seconds` after `from`.
Clock::time_point After(Clock::time_point from, double seconds) {
    // The clock counts in whole ticks, so fractional seconds have to be converted explicitly.
    return from + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// The rewind-free search, its outcome written into the report's bypass fields.
SearchResult SearchRewindFree(Sim& sim, const SolverSettings& settings, Clock::time_point deadline,
                              SolverReport& report) {
    SearchResult r = Search(sim, MoveSet(false), settings.maxDepth, settings.threads, deadline, settings.quiet,
                            "rewind-free");
    report.bypassFound = r.found;
    report.bypass = r.plan;
    report.bypassExhausted = r.exhausted;
    return r;
}

}  // namespace

// A wait becomes {"wait": 40}, a walk {"dir": 4, "hold": 24}; PlanFromJson reads the same two
// forms back.
Json PlanToJson(const std::vector<SolverMove>& plan) {
    Json out = Json::array();
    for (const SolverMove& m : plan) {
        if (m.dir < 0) out.push_back({{"wait", m.hold}});
        else out.push_back({{"dir", m.dir}, {"hold", m.hold}});
    }
    return out;
}

// The type of each value is tested before it is read as a number. At the first bad entry it stops
// with `error` naming the index from 0, and `plan` then holds the moves before that entry, so use
// it only when true is returned.
bool PlanFromJson(const Json& j, std::vector<SolverMove>& plan, std::string& error) {
    plan.clear();
    if (!j.is_array()) { error = "\"plan\": expected a list of moves"; return false; }
    for (std::size_t i = 0; i < j.size(); ++i) {
        const Json& m = j[i];
        const std::string where = "\"plan\"[" + std::to_string(i) + "]: ";
        if (m.is_object() && m.contains("wait") && m["wait"].is_number_integer() && m["wait"].get<int>() > 0) {
            plan.push_back({-1, m["wait"].get<int>()});
        } else if (m.is_object() && m.contains("dir") && m.contains("hold") && m["dir"].is_number_integer() &&
                   m["hold"].is_number_integer() && m["dir"].get<int>() >= 0 && m["dir"].get<int>() < 16 &&
                   m["hold"].get<int>() > 0) {
            plan.push_back({m["dir"].get<int>(), m["hold"].get<int>()});
        } else {
            error = where + "expected {\"dir\": 0..15, \"hold\": frames} or {\"wait\": frames}";
            return false;
        }
    }
    return true;
}

std::string PlanText(const std::vector<SolverMove>& plan) {
    std::string s;
    for (const SolverMove& m : plan) {
        if (!s.empty()) s += ", ";
        if (m.dir < 0) s += "wait " + std::to_string(m.hold);
        else s += "dir " + std::to_string(m.dir) + " hold " + std::to_string(m.hold);
    }
    return s.empty() ? "(no moves)" : s;
}

PlanPlay PlayPlan(int slot, const std::vector<SolverMove>& plan, const Options& options, const Paths& paths) {
    std::string error;
    auto sim = MakeSim(slot, options, paths, error);
    if (!sim) return {};
    return PlayInChild(*sim, plan);
}

std::vector<ReleaseWindow> ReleaseWindows(int slot, const std::vector<SolverMove>& plan, int reach, int threads,
                                          const Options& options, const Paths& paths, std::uint64_t* plays) {
    std::string error;
    auto sim = MakeSim(slot, options, paths, error);
    if (!sim) return {};
    PlanPlay play = PlayInChild(*sim, plan);
    return WindowsOf(*sim, plan, play, reach, threads, plays);
}

SolverReport SearchBypass(const SolverSettings& settings, const Options& options, const Paths& paths) {
    SolverReport report;
    const auto start = Clock::now();
    auto sim = MakeSim(settings.slot, options, paths, report.error);
    if (!sim) return report;
    report.ready = true;
    SearchResult r = SearchRewindFree(*sim, settings, After(start, settings.budgetSeconds), report);
    report.plays = r.plays;
    report.states = r.states;
    report.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return report;
}

SolverReport SolveStage(const SolverSettings& settings, const Options& options, const Paths& paths) {
    SolverReport report;
    const auto start = Clock::now();
    auto sim = MakeSim(settings.slot, options, paths, report.error);
    if (!sim) return report;
    report.ready = true;
    // Half the budget for the rewind-free plans, the rest for all plans.
    SearchResult bypass = SearchRewindFree(*sim, settings, After(start, settings.budgetSeconds * 0.5), report);
    // This deadline also counts from `start`, so time the first search did not use passes to the
    // second: with 600 seconds and a first search done after 200, 400 remain.
    SearchResult clear = Search(*sim, MoveSet(true), settings.maxDepth, settings.threads,
                                After(start, settings.budgetSeconds), settings.quiet, "all plans");
    report.plays = bypass.plays + clear.plays;
    // The two searches keep separate sets of seen states, so a state reached by both is counted
    // twice.
    report.states = bypass.states + clear.states;
    report.clearFound = clear.found;
    report.shortest = clear.plan;
    report.shortestRewinds = clear.rewinds;
    report.shortestFrames = clear.frames;
    if (clear.found) {
        PlanPlay play = PlayInChild(*sim, clear.plan);
        // Measuring the windows has no deadline, so `seconds` can exceed the budget.
        report.windows = WindowsOf(*sim, clear.plan, play, 40, settings.threads, &report.plays);
    }
    report.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return report;
}

namespace {

void PrintWindows(const std::vector<ReleaseWindow>& windows, const std::vector<SolverMove>& plan) {
    for (const ReleaseWindow& w : windows)
        std::printf("  rewind of move %d (hold %d): release window %d frames (%d earlier, %d later)\n", w.move + 1,
                    plan[std::size_t(w.move)].hold, w.width(), w.earlier, w.later);
}

// Moves each rewind's release to the middle of its window, so the shipped plan forgives the
// most either way.
std::vector<SolverMove> Centred(Sim& sim, std::vector<SolverMove> plan, int threads, std::uint64_t* plays) {
    // The second pass measures again, since moving one release can change the windows of the other
    // rewinds.
    for (int pass = 0; pass < 2; ++pass) {
        PlanPlay play = PlayInChild(sim, plan);
        if (!play.cleared) break;
        std::vector<ReleaseWindow> windows = WindowsOf(sim, plan, play, 60, threads, plays);
        bool moved = false;
        for (const ReleaseWindow& w : windows) {
            // Half the difference between the two sides: 4 frames earlier and 12 later give a
            // shift of +4, which leaves 8 on each side. A difference of 1 rounds to 0 and ends the
            // adjustment.
            const int shift = (w.later - w.earlier) / 2;
            if (shift == 0) continue;
            std::vector<SolverMove> trial = plan;
            trial[std::size_t(w.move)].hold += shift;
            // The window also counted clears with a re-aimed next walk, while this trial keeps the
            // old aim. It may therefore fail inside the window, and the shift is kept only if it
            // clears.
            if (PlayInChild(sim, trial).cleared) { plan = trial; moved = true; }
        }
        if (!moved) break;
    }
    return plan;
}

}  // namespace

namespace {

// The moves of a pointer script: press, push, release triples (a tap without a push is a button).
std::vector<SolverMove> MovesOfScript(const Json& script) {
    std::vector<SolverMove> plan;
    const Json& ev = script["events"];
    double downX = 0, downY = 0, pushX = 0, pushY = 0;
    std::uint64_t pushFrame = 0;
    bool pushed = false;
    for (const Json& e : ev) {
        const std::string type = e["type"];
        if (type == "down") { downX = e["x"]; downY = e["y"]; pushed = false; }
        else if (type == "move") {
            // A push that turns on the way counts by its last direction.
            pushX = e["x"];
            pushY = e["y"];
            if (!pushed) pushFrame = e["frame"];
            pushed = true;
        }
        else if (type == "up" && pushed) {
            // The reverse of Direction: back to pixels on the same 540 x 960 screen, then to the
            // nearest of 16 steps. A push of 65 pixels to the right gives atan2(65, 0), a quarter
            // turn, hence 4; to the left it gives -4, which the next line wraps to 12. The hold
            // runs from the first push event to the release.
            const double dx = (pushX - downX) * 540.0, dy = (pushY - downY) * 960.0;
            int dir = int(std::lround(std::atan2(dx, -dy) / (2.0 * M_PI / 16.0)));
            plan.push_back({(dir % 16 + 16) % 16, int(e["frame"].get<std::uint64_t>() - pushFrame)});
            pushed = false;
        }
    }
    return plan;
}

// The events of a plan and the shipped events take the same route: the same presses and pushes
// on the same frames. The last release may differ (a goal reached a little sooner ends the walk).
bool SameRoute(const Json& a, const Json& b) {
    // Every event but the last must be equal in all its fields; of the last only the type is
    // compared. Two empty lists do not count as the same route.
    if (!a.is_array() || !b.is_array() || a.size() != b.size() || a.empty()) return false;
    for (std::size_t i = 0; i + 1 < a.size(); ++i)
        if (a[i] != b[i]) return false;
    return a.back()["type"] == b.back()["type"];
}

// Finds holds for the moves of an older script that clear the stage as it is now: every
// combination of stretched holds is tried; the one with most clearing neighbours wins.
int TuneScript(Sim& sim, const std::vector<SolverMove>& seed, int threads, std::vector<SolverMove>& best,
               std::uint64_t& plays) {
    static constexpr double kFine[] = {0.8, 1.0, 1.2, 1.4, 1.6, 1.8, 2.0, 2.2, 2.4, 2.7, 3.0, 3.6, 4.4};
    static constexpr double kCoarse[] = {1.0, 1.4, 1.8, 2.2, 3.0, 4.4};
    const int n = int(seed.size());
    // The finer list is affordable only for short plans: 3 moves with 13 factors make 2197
    // combinations. With the 6 coarse factors, 6 moves make 46656, while 7 make 279936 and are
    // refused by the limit below.
    const double* kFactors = n <= 3 ? kFine : kCoarse;
    const int nf = n <= 3 ? int(std::size(kFine)) : int(std::size(kCoarse));
    std::size_t combos = 1;
    for (int i = 0; i < n; ++i) combos *= nf;
    if (combos > 200000) return 0;
    Job job;
    for (std::size_t c = 0; c < combos; ++c) {
        std::vector<SolverMove> plan = seed;
        // `c` is read as a number in base `nf` whose digit i selects the factor for move i. With 2
        // moves and 13 factors, 30 has the digits 4 and 2, so the holds are multiplied by 1.6 and
        // 1.2.
        std::size_t k = c;
        for (int i = 0; i < n; ++i) {
            const int f = int(k % nf);
            k /= nf;
            int h = int(std::lround(seed[i].hold * kFactors[f]));
            // Keeps each walk on its side of the 60 frames at which the rewind arms: 24 * 2.4 is
            // 58 and is cut to 50, while 76 * 0.8 is 61 and is raised to 64.
            if (seed[i].hold < 60) h = std::min(h, 50);  // a plain walk stays a plain walk
            else h = std::max(h, 64);
            plan[std::size_t(i)].hold = h;
        }
        job.suffixes.push_back(std::move(plan));
    }
    std::vector<Outcome> outs = RunBatch(sim, {job}, threads, Clock::time_point::max());
    plays += outs.size();
    std::vector<char> ok(combos, 0);
    for (const Outcome& o : outs) ok[o.child] = o.result == kClear;
    int bestScore = -1;
    for (std::size_t c = 0; c < combos; ++c) {
        if (!ok[c]) continue;
        int score = 0;
        // `stride` is the weight of digit i, so adding or subtracting it moves just that factor
        // one step. For 30 the neighbours are 29 and 31, then 17 and 43. The tests on `f` stop a
        // step from running over into the next digit.
        std::size_t stride = 1;
        for (int i = 0; i < n; ++i, stride *= nf) {
            const int f = int((c / stride) % nf);
            if (f > 0 && ok[c - stride]) ++score;
            if (f + 1 < nf && ok[c + stride]) ++score;
        }
        // Starting from -1 lets a clear without any clearing neighbour be chosen as well; among
        // equal scores the lowest combination stays.
        if (score > bestScore) { bestScore = score; best = job.suffixes[c]; }
    }
    return bestScore >= 0 ? 1 : 0;
}

void WritePlan(Sim& sim, const std::vector<SolverMove>& shortest, int threads, const std::string& path) {
    std::uint64_t plays = 0;
    // The plan written is the centred one, so its holds can differ from those of the plan passed
    // in; it is played again because its events changed with them.
    std::vector<SolverMove> plan = Centred(sim, shortest, threads, &plays);
    PlanPlay play = PlayInChild(sim, plan);
    Json out = play.script;
    out["plan"] = PlanToJson(plan);
    std::ofstream f(path);
    // Laid out by hand to get one event per line, where dump() alone would put the whole list on a
    // single line.
    f << "{\n  \"plan\": " << out["plan"].dump() << ",\n  \"events\": [\n";
    for (std::size_t i = 0; i < out["events"].size(); ++i)
        f << "    " << out["events"][i].dump() << (i + 1 < out["events"].size() ? ",\n" : "\n");
    f << "  ]\n}\n";
    std::printf("  wrote %s: %s (%s)\n", path.c_str(), PlanText(plan).c_str(), play.cleared ? "clears" : "DOES NOT CLEAR");
    PrintWindows(WindowsOf(sim, plan, play, 60, threads, &plays), plan);
}

}  // namespace

int RunSolver(const Options& options, const Paths& paths) {
    // Every try is a copy-on-write fork of a loaded stage; with huge pages a single write copies
    // two megabytes, which would cost more than the try itself.
    ::prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0);
    SolverSettings s;
    s.slot = options.solve;
    s.budgetSeconds = options.solveBudget;
    s.threads = options.solveThreads;
    s.maxDepth = options.solveDepth;
    const auto start = Clock::now();
    std::printf("stage %d: solver, budget %.0f s, %d workers, plans of up to %d moves\n", s.slot, s.budgetSeconds,
                s.threads, s.maxDepth);

    if (!options.solveTune.empty()) {
        Json script;
        std::string error;
        if (!engine::JsonFile::Read(options.solveTune, script, error)) { std::printf("  FAIL: %s\n", error.c_str()); return 1; }
        // A "plan" in the file is preferred; the moves are worked out from the pointer events only
        // when there is none.
        std::vector<SolverMove> seed = script.contains("plan") ? std::vector<SolverMove>{} : MovesOfScript(script);
        if (script.contains("plan") && !PlanFromJson(script["plan"], seed, error)) { std::printf("  FAIL: %s\n", error.c_str()); return 1; }
        std::printf("  seed plan: %s\n", PlanText(seed).c_str());
        auto sim = MakeSim(s.slot, options, paths, error);
        if (!sim) { std::printf("  FAIL: %s\n", error.c_str()); return 1; }
        std::vector<SolverMove> best;
        std::uint64_t plays = 0;
        if (!TuneScript(*sim, seed, s.threads, best, plays)) { std::printf("  no stretch of the seed clears\n"); return 1; }
        std::printf("  tuned: %s\n", PlanText(best).c_str());
        if (!options.solvePlanOut.empty()) WritePlan(*sim, best, s.threads, options.solvePlanOut);
        return 0;
    }

    if (options.solveCheck) {
        // Proof of the shipped solution.
        const std::string path = SolutionPath(paths, s.slot);
        Json file;
        std::string error;
        if (!engine::JsonFile::Read(path, file, error)) { std::printf("  FAIL: %s\n", error.c_str()); return 1; }
        std::vector<SolverMove> plan;
        if (!file.contains("plan") || !PlanFromJson(file["plan"], plan, error)) {
            std::printf("  FAIL: %s: %s\n", path.c_str(), error.empty() ? "no \"plan\" beside the events" : error.c_str());
            return 1;
        }
        // From here on failures are counted and the checks continue, so one run reports everything
        // that is wrong with the solution.
        int failures = 0;
        // The shipped events are replayed in a world of their own, and further down the shipped
        // plan is played through the solver. Both must clear and SameRoute must agree, which ties
        // the two halves of the file together.
        StageRun replay = PlayStageSolution(s.slot, options, paths);
        if (!replay.error.empty() || !replay.cleared) {
            std::printf("  FAIL: the shipped script does not clear the stage%s%s\n", replay.error.empty() ? "" : ": ",
                        replay.error.c_str());
            ++failures;
        } else {
            std::printf("  the shipped script clears in %llu frames with %d rewind%s\n",
                        (unsigned long long)replay.frames, replay.rewinds, replay.rewinds == 1 ? "" : "s");
        }
        auto sim = MakeSim(s.slot, options, paths, error);
        if (!sim) { std::printf("  FAIL: %s\n", error.c_str()); return 1; }
        PlanPlay play = PlayInChild(*sim, plan);
        if (!play.cleared) {
            std::printf("  FAIL: the shipped plan (%s) does not clear the stage\n", PlanText(plan).c_str());
            ++failures;
        } else if (!SameRoute(play.script["events"], file["events"])) {
            const Json& mine = play.script["events"];
            const Json& shipped = file["events"];
            // Finds the first event that differs, for the message; an index past the end of one
            // list is printed as "missing" or "nothing".
            std::size_t i = 0;
            while (i < mine.size() && i < shipped.size() && mine[i] == shipped[i]) ++i;
            std::printf("  FAIL: the shipped events are not the events of the shipped plan (rewrite them with --check --write-plan FILE):"
                        " event %zu is %s, the plan gives %s\n", i, i < shipped.size() ? shipped[i].dump().c_str() : "missing",
                        i < mine.size() ? mine[i].dump().c_str() : "nothing");
            ++failures;
        }
        if (play.cleared && !options.solvePlanOut.empty()) {
            // --check --write-plan FILE: the shipped plan as it is, with the events it makes now.
            std::ofstream f(options.solvePlanOut);
            f << "{\n  \"plan\": " << PlanToJson(plan).dump() << ",\n  \"events\": [\n";
            const Json& ev = play.script["events"];
            for (std::size_t i = 0; i < ev.size(); ++i) f << "    " << ev[i].dump() << (i + 1 < ev.size() ? ",\n" : "\n");
            f << "  ]\n}\n";
            std::printf("  wrote the plan's events to %s\n", options.solvePlanOut.c_str());
        }
        if (play.rewinds == 0) {
            std::printf("  FAIL: the shipped plan uses no rewind\n");
            ++failures;
        }
        std::uint64_t plays = 0;
        // Four frames beyond the required width on either side are enough to decide the test
        // below, so wider windows are not measured to their end. A minimum of 10 gives a reach of
        // 14.
        std::vector<ReleaseWindow> windows = WindowsOf(*sim, plan, play, options.minWindow + 4, s.threads, &plays);
        PrintWindows(windows, plan);
        for (const ReleaseWindow& w : windows) {
            if (w.width() < options.minWindow) {
                std::printf("  FAIL: the rewind of move %d can be released over only %d frames (at least %d)\n",
                            w.move + 1, w.width(), options.minWindow);
                ++failures;
            }
        }
        // The budget is the rewind-free search's own: the replay and the windows come first.
        SearchResult bypass =
            Search(*sim, MoveSet(false), s.maxDepth, s.threads, After(Clock::now(), s.budgetSeconds), false, "rewind-free");
        plays += bypass.plays;
        if (bypass.found) {
            std::printf("  FAIL: cleared without a rewind: %s\n", PlanText(bypass.plan).c_str());
            ++failures;
        } else {
            std::printf("  no rewind-free clear among %llu plays (%llu states%s)\n", (unsigned long long)bypass.plays,
                        (unsigned long long)bypass.states, bypass.exhausted ? ", every one explored" : "");
        }
        const double secs = std::chrono::duration<double>(Clock::now() - start).count();
        std::printf("  %s in %.1f s, %.0f plays per second\n", failures ? "FAILED" : "proved", secs,
                    secs > 0 ? double(plays) / secs : 0.0);
        return failures ? 1 : 0;
    }

    SolverReport r = SolveStage(s, options, paths);
    if (!r.ready) { std::printf("  FAIL: %s\n", r.error.c_str()); return 1; }
    if (r.bypassFound) std::printf("  BYPASS (clears without a rewind): %s\n", PlanText(r.bypass).c_str());
    else std::printf("  no rewind-free clear found%s\n", r.bypassExhausted ? " (every such plan explored)" : "");
    // Only a missing clear makes the exit status 1; a plan that clears without a rewind is printed
    // above but does not change it.
    if (!r.clearFound) {
        std::printf("  no clearing plan found within the budget\n");
    } else {
        std::printf("  shortest clear: %zu moves, %d rewind%s, %llu frames: %s\n", r.shortest.size(), r.shortestRewinds,
                    r.shortestRewinds == 1 ? "" : "s", (unsigned long long)r.shortestFrames,
                    PlanText(r.shortest).c_str());
        PrintWindows(r.windows, r.shortest);
    }
    std::printf("  %llu plays, %llu states, %.1f s, %.0f plays per second\n", (unsigned long long)r.plays,
                (unsigned long long)r.states, r.seconds, r.playsPerSecond());
    if (!options.solvePlanOut.empty() && r.clearFound) {
        std::string error;
        // SolveStage has already destroyed its world, so the stage is brought to its first input
        // again before the plan is centred and written.
        auto sim = MakeSim(s.slot, options, paths, error);
        if (!sim) { std::printf("  FAIL: %s\n", error.c_str()); return 1; }
        WritePlan(*sim, r.shortest, s.threads, options.solvePlanOut);
    }
    return r.clearFound ? 0 : 1;
}

}  // namespace app
