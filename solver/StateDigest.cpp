#include "StateDigest.h"

#include <cstdio>
#include <cmath>
#include <string_view>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "HeadlessStage.h"
#include "WorkerPool.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/tween/TweenManager.h"
#include "flow/InGameManager.h"
#include "player/PlayerManager.h"

namespace solver {

namespace {

struct Hash {
    std::uint64_t h = 1469598103934665603ull;
    void Add(std::uint64_t v) {
        h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
        h *= 0x100000001b3ull;
    }
    void Add(double v, double cell) { Add(std::uint64_t(std::int64_t(std::floor(v / cell + 0.5)))); }
    void Add(const engine::Vec3& v, double cell) { Add(v.x, cell); Add(v.y, cell); Add(v.z, cell); }
    void Add(const std::string& s) { Add(std::hash<std::string>{}(s)); }
    void Add(const engine::Json& j) {
        using T = engine::Json::value_t;
        Add(std::uint64_t(j.type()));
        switch (j.type()) {
            case T::number_float: Add(j.get<double>(), 1e-4); break;
            case T::number_integer: Add(std::uint64_t(j.get<std::int64_t>())); break;
            case T::number_unsigned: Add(j.get<std::uint64_t>()); break;
            case T::boolean: Add(std::uint64_t(j.get<bool>())); break;
            case T::string: Add(j.get_ref<const std::string&>()); break;
            case T::array: for (const auto& e : j) Add(e); break;
            case T::object: for (auto& [k, v] : j.items()) { Add(k); Add(v); } break;
            default: break;
        }
    }
};

// Pieces stand still to far below a frame's walk; their digest is fine.
constexpr double kPieceCell = 1e-3;
constexpr double kAngleCell = 0.1;  // degrees

// Components that only show the play (effects, renderers, the animator's pose): two states that
// differ only in them play alike.
bool Shows(const engine::Component& c) {
    static const std::string_view kShown[] = {"ParticleSystem", "MeshRenderer", "SkinnedMeshRenderer", "TrailRenderer",
                                              "LineRenderer", "SpriteRenderer", "BlobShadow", "Animator", "AudioSource"};
    for (std::string_view n : kShown)
        if (c.type().name == n) return true;
    return false;
}

// Fields of play components that only drive the interface: the character's skip-button timer
// (it slides the skip button in after seven seconds and stops).
bool ShowsOnly(const engine::Component& c, const engine::FieldInfo& f) {
    return c.type().name == "PlayerManager" && (f.name == "m_timeCheck" || f.name == "m_setSkipButton");
}

void AddObjectTo(Hash& h, engine::GameObject& o, double cell) {
    h.Add(std::uint64_t(o.activeSelf()));
    if (!o.activeSelf()) return;
    h.Add(std::uint64_t(o.layer()));
    std::vector<engine::Component*> comps;
    o.GetComponents<engine::Component>(comps);
    bool plays = false;
    for (engine::Component* c : comps) {
        if (Shows(*c)) continue;
        plays = true;
        h.Add(std::uint64_t(c->enabled()));
        for (const engine::FieldInfo& f : c->type().fields) {
            if (!f.save || ShowsOnly(*c, f)) continue;
            Hash one;
            one.Add(f.save(*c));
            h.Add(one.h);
        }
        if (auto* body = dynamic_cast<engine::Rigidbody*>(c)) h.Add(body->velocity(), kPieceCell);
    }
    // Where a piece of the play stands (a collider, a switch, an enemy); a part that only shows,
    // such as the character's bobbing body or a portal's spinning ring, may stand anywhere.
    if (!plays) return;
    const engine::Transform& t = o.transform();
    h.Add(t.position(), cell);
    h.Add(t.eulerAngles(), kAngleCell);
    h.Add(t.localScale(), kPieceCell);
}

void AddObject(Hash& h, engine::GameObject& o, double cell) {
    Hash one;
    AddObjectTo(one, o, cell);

    h.Add(one.h);
}

void AddTree(Hash& h, engine::Transform& root, double cell, const engine::Transform* skip) {
    std::vector<engine::Transform*> pending{&root};
    while (!pending.empty()) {
        engine::Transform* t = pending.back();
        pending.pop_back();
        if (t == skip) continue;
        AddObject(h, t->gameObject(), cell);
        if (!t->gameObject().activeSelf()) continue;
        for (engine::Transform* c : t->children()) pending.push_back(c);
    }
}

engine::GameObject* ActiveStage() {
    InGameManager* game = InGameManager::uniqueInstance;
    if (!game || game->m_stageNum < 1 || game->m_stageNum > int(game->m_stageObj.size())) return nullptr;
    return game->m_stageObj[std::size_t(game->m_stageNum - 1)];
}

int RunningTweens(engine::World& w) {
    auto* tweens = w.GetSubsystem<engine::TweenManager>();
    return tweens ? tweens->activeCount() : 0;
}

std::uint64_t Digest(const DigestRule& rule, bool withRunning) {
    Hash h;
    engine::World& w = engine::World::Current();
    PlayerManager* p = PlayerManager::uniqueInstance;
    const engine::Transform* player = p ? &p->transform() : nullptr;
    if (p) {
        AddTree(h, p->transform(), rule.positionCell, nullptr);
        if (p->m_alterEgoObj) AddTree(h, p->m_alterEgoObj->transform(), rule.positionCell, nullptr);
    }
    if (engine::GameObject* stage = ActiveStage()) AddTree(h, stage->transform(), kPieceCell, player);
    h.Add(std::uint64_t(InGameManager::CurState()));
    // Where the frame stands between two physics steps: it decides in which frame a press is
    // first seen by the physics (the stick centres there) and so when the next walk starts.
    h.Add(w.time.time - w.time.fixedTime, 1e-4);
    if (withRunning) {
        const std::size_t routines = w.routines().runningCount();
        const int tweens = RunningTweens(w);
        h.Add(routines);
        h.Add(std::uint64_t(tweens));
        if (rule.timed || routines != rule.restRoutines || tweens != rule.restTweens) h.Add(w.time.frameCount);
    }
    return h.h;
}

}  // namespace

std::uint64_t StateDigest(const DigestRule& rule) { return Digest(rule, true); }

DigestRule LearnDigestRule(HeadlessStage& stage, float positionCell, int frames) {
    // The stage's own start-up settles first, and the first touch of the game is spent (it ends
    // the touch-to-start prompt and its blink) by a press that never leaves the stick's dead zone:
    // what still runs after that runs at rest.
    stage.Press();
    for (int f = 0; f < kPushDelay; ++f) stage.Tick();
    stage.Release();
    for (int f = 0; f < frames; ++f) stage.Tick();
    DigestRule rule;
    rule.positionCell = positionCell;
    rule.restRoutines = stage.world->routines().runningCount();
    rule.restTweens = RunningTweens(*stage.world);
    const std::uint64_t before = Digest(rule, false);
    for (int f = 0; f < frames; ++f) stage.Tick();
    rule.timed = Digest(rule, false) != before || stage.world->routines().runningCount() != rule.restRoutines ||
                 RunningTweens(*stage.world) != rule.restTweens || !HeadlessStage::AcceptsInput();
    return rule;
}

bool LearnDigestRuleOnCopy(HeadlessStage& stage, float positionCell, DigestRule& rule) {
    int fds[2];
    if (::pipe(fds) != 0) return false;
    std::fflush(stdout);
    const pid_t pid = ::fork();
    if (pid < 0) { ::close(fds[0]); ::close(fds[1]); return false; }
    if (pid == 0) {
        ::close(fds[0]);
        const DigestRule r = LearnDigestRule(stage, positionCell);
        WriteAll(fds[1], &r, sizeof r);
        ::_exit(0);
    }
    ::close(fds[1]);
    const bool ok = ::read(fds[0], &rule, sizeof rule) == ssize_t(sizeof rule);
    ::close(fds[0]);
    ::waitpid(pid, nullptr, 0);
    return ok;
}

}  // namespace solver
