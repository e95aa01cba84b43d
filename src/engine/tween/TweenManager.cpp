/*
 * Owns a world's tweens and moves them once per frame. OnPostUpdate walks the active list and
 * calls Advance, which turns elapsed time into a loop and a position through GotoTime; a plain
 * tween then writes its target, and a sequence passes the time to its children through Render.
 * Records sit in a pool, named by index and generation, so code that has run a callback must check
 * that its record is still alive. Killing only retires a slot; Recycle frees it once no pass or
 * callback is running. Lists per target let a destroyed object take its tweens along.
 */
#include "engine/tween/TweenManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Log.h"
#include "engine/tween/TweenRecord.h"

namespace engine {

namespace {

// The vector with one axis replaced (single-axis moves and scales).
Vec3 WithAxis(Vec3 v, int axis, float value) {
    v[axis] = value;
    return v;
}

// Lets 10 frames of 0.1 s end a 1 s tween despite float steps (the routines use the same slack).
constexpr double kEps = 1e-6;

// The most recent world's manager on this thread; cleared when that manager goes, so it is
// never stale. Per thread: each thread runs worlds of its own.
thread_local World* g_cachedWorld = nullptr;
thread_local TweenManager* g_cachedManager = nullptr;

// `loops` counts finished loops. `position` is the seconds into the loop after them, or the full
// duration once a tween of non-zero length is complete.
struct LoopState {
    int loops;
    double position;
    bool complete;
};

// Where a tween stands `t` seconds (delay excluded) into its loops.
LoopState Locate(const TweenRecord& r, double t) {
    const double d = r.duration;
    if (t < 0.0) t = 0.0;
    if (d <= 0.0) {
        // Zero-length loops: all at once; an endless one finishes one loop per update.
        if (r.loops < 0) return {r.completedLoops + 1, 0.0, false};
        return {r.loops, 0.0, true};
    }
    // With three loops of 0.5 s, t = 1.5 completes at position 0.5, while t = 1.2 falls through to
    // two finished loops and position 0.2.
    if (r.loops >= 0 && t + kEps >= d * r.loops) return {r.loops, d, true};
    double n = std::floor((t + kEps) / d);
    double pos = t - n * d;
    // The slack can enter a loop just before it begins: t = 0.9999995 with 1 s loops gives n = 1
    // and a position slightly below zero. It is pulled to exactly 0, which Displayed takes as a
    // boundary.
    if (pos < kEps) pos = 0.0;
    return {int(n), pos, false};
}

// The loop to show and the time fraction within it; position 0 after a completed loop shows the
// end of that loop (so a tween stopped exactly on a boundary rests at its end value).
void Displayed(const TweenRecord& r, int& loop, double& fraction) {
    loop = r.completedLoops;
    const double d = r.duration;
    // After all of three loops completedLoops is 3, and loop 2 is shown at fraction 1. At 0.2 s
    // into a 0.5 s loop, with two loops done, loop 2 is shown at fraction 0.4.
    if (d <= 0.0 || r.position >= d || (r.position <= 0.0 && loop > 0)) {
        loop = std::max(0, loop - 1);
        fraction = 1.0;
    } else {
        fraction = r.position / d;
    }
}

// Keeps no state: the same input gives the same output, so a shake can be worked out again for any
// fraction in any order.
std::uint32_t Hash(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

// Three numbers in [-1, 1) from one hash.
Vec3 RandomSigned(std::uint32_t h) {
    // The upper 24 bits fit a float exactly. Dividing by 2^23 gives 0 to just under 2, and the
    // subtraction shifts that range to start at -1.
    auto unit = [](std::uint32_t v) { return float(v >> 8) / float(1u << 23) - 1.f; };
    std::uint32_t a = Hash(h), b = Hash(a ^ 0x9e3779b9u), c = Hash(b ^ 0x85ebca6bu);
    return {unit(a), unit(b), unit(c)};
}

std::uint32_t SeedOf(const TweenRecord& r) {
    std::uint32_t s;
    // The seed's bits are kept in a float slot, so they are copied as bits; a numeric conversion
    // would change them.
    std::memcpy(&s, &r.aux[7], sizeof s);
    return s;
}

// Shake and punch run through evenly timed swings, easing within each swing (a global ease
// would crowd the swings together at one end).
struct Swing {
    int index;
    float eased;  // 0..1 within the swing
};
Swing SwingAt(Ease ease, double fraction, int swings) {
    double x = std::clamp(fraction, 0.0, 1.0) * swings;
    // At fraction 1 the floor equals `swings`, so the index is held at the last swing: with 5
    // swings, x = 5 gives swing 4 at its very end, not a sixth swing at its start.
    int i = std::min(int(std::floor(x)), swings - 1);
    return {i, Evaluate(ease, float(x - i))};
}

// Offset of a shake: zero at both ends; per axis it swings back and forth around a random first
// offset, mixed with fresh randomness per swing (randomness 0..180), decaying linearly.
Vec3 ShakeOffset(const TweenRecord& r, double fraction) {
    const Vec3 strength{r.aux[0], r.aux[1], r.aux[2]};
    const float vibrato = r.aux[3], randomness = r.aux[4];
    // Vibrato is swings per second: 10 over 0.5 s gives 5. The minimum of 2 leaves at least one
    // moving point between the two ends, which are zero.
    const int points = std::max(2, int(std::lround(vibrato * r.duration)));
    const std::uint32_t seed = SeedOf(r);
    Vec3 base = RandomSigned(Hash(seed));
    // Keeps the sign but lifts the size to at least one half, so no axis has a base swing close to
    // nothing: -0.2 becomes -0.6.
    for (int a = 0; a < 3; ++a) base[a] = (base[a] < 0.f ? -1.f : 1.f) * (0.5f + 0.5f * std::fabs(base[a]));
    // Randomness 90 gives 0.5, an even mix of the alternating base swing and a fresh direction per
    // point. At 0 only the alternation is left, at 180 only the fresh part.
    const float blend = std::clamp(randomness / 180.f, 0.f, 1.f);
    auto point = [&](int i) -> Vec3 {
        if (i <= 0 || i >= points) return Vec3(0.f);
        float sign = (i & 1) ? 1.f : -1.f;
        Vec3 u = sign * base * (1.f - blend) + RandomSigned(Hash(seed + std::uint32_t(i) * 0x632be5abu)) * blend;
        u = glm::clamp(u, Vec3(-1.f), Vec3(1.f));
        // With 5 points, point 1 keeps 0.8 of the strength and point 4 keeps 0.2.
        return u * strength * (1.f - float(i) / float(points));
    };
    Swing s = SwingAt(r.ease, fraction, points);
    // The end of one swing and the start of the next are the same point, computed from the same
    // seed and index, so the motion does not jump between swings.
    return glm::mix(point(s.index), point(s.index + 1), s.eased);
}

// Offset of a punch: out toward the punch, back past the start by `elasticity` (0..1), and so
// on, dying out at the end.
Vec3 PunchOffset(const TweenRecord& r, double fraction) {
    const Vec3 punch{r.aux[0], r.aux[1], r.aux[2]};
    const float vibrato = r.aux[3], elasticity = r.aux[4];
    const int halfSwings = std::max(1, int(std::lround(vibrato * r.duration)));
    Swing s = SwingAt(r.ease, fraction, halfSwings);
    float p = (float(s.index) + s.eased) / float(halfSwings);
    // With 5 half swings, p = 0.1 is the first peak at 0.9 of the punch. p = 0.3 is the first
    // swing back at -0.7, which the next line scales by elasticity.
    float v = std::sin(kPi * float(halfSwings) * p) * (1.f - p);
    if (v < 0.f) v *= elasticity;
    return punch * v;
}

bool IsEuler(TweenProp p) { return p == TweenProp::Rotation || p == TweenProp::LocalRotation; }

// Quaternions are stored w first. ToQuat and FromQuat must agree on this order, since `from`, `to`
// and the values passed to Write go through both.
Quat ToQuat(const float* v) { return Quat(v[0], v[1], v[2], v[3]); }
void FromQuat(const Quat& q, float* v) {
    v[0] = q.w; v[1] = q.x; v[2] = q.y; v[3] = q.z;
}

// Keeps the running-callback count right even when a callback throws.
struct DepthGuard {
    // Refers to the manager's own counter. Recycle does nothing while it is above zero, so a slot
    // is not reset under a callback that is still running.
    int& depth;
    explicit DepthGuard(int& d) : depth(d) { ++depth; }
    ~DepthGuard() { --depth; }
};

}  // namespace

TweenManager::TweenManager(World& world) : world_(&world) {
    active_.reserve(256);
    free_.reserve(256);
    retired_.reserve(256);
}

TweenManager::~TweenManager() {
    if (g_cachedManager == this) {
        g_cachedManager = nullptr;
        g_cachedWorld = nullptr;
    }
}

TweenManager& TweenManager::Of(World& world) {
    if (TweenManager* m = Find(world)) return *m;
    TweenManager& m = world.AddSubsystem<TweenManager>(world);
    g_cachedWorld = &world;
    g_cachedManager = &m;
    return m;
}

TweenManager* TweenManager::Find(World& world) {
    if (g_cachedWorld == &world && g_cachedManager) return g_cachedManager;
    TweenManager* m = world.GetSubsystem<TweenManager>();
    // Only a hit is cached. A world without a manager is looked up again next time, so one created
    // later is found.
    if (m) {
        g_cachedWorld = &world;
        g_cachedManager = m;
    }
    return m;
}

Tween TweenManager::MakeHandle(std::uint64_t id) { return Tween(id); }
Sequence TweenManager::MakeSequenceHandle(std::uint64_t id) { return Sequence(id); }

// ---- records ------------------------------------------------------------------------------------

TweenRecord& TweenManager::Rec(std::uint32_t index) const { return chunks_[index / kChunk][index % kChunk]; }

std::uint64_t TweenManager::IdOf(std::uint32_t index) const {
    // Index 5 in generation 3 gives 0x300000006: generation in the upper half, index plus one in
    // the lower. The plus one keeps slot 0 from ever producing the empty id 0.
    return (std::uint64_t(Rec(index).generation) << 32) | (std::uint64_t(index) + 1);
}

bool TweenManager::Alive(std::uint32_t index, std::uint32_t generation) const {
    const TweenRecord& r = Rec(index);
    return r.inUse && r.generation == generation;
}

std::uint32_t TweenManager::RootOf(std::uint32_t index) const {
    while (Rec(index).parent != TweenRecord::kNone) index = Rec(index).parent;
    return index;
}

TweenRecord* TweenManager::Resolve(std::uint64_t id) {
    if (id == 0) return nullptr;
    std::uint32_t index = std::uint32_t(id & 0xffffffffu) - 1;
    if (index >= used_) return nullptr;
    TweenRecord& r = Rec(index);
    return r.inUse && r.generation == std::uint32_t(id >> 32) ? &r : nullptr;
}

const TweenRecord* TweenManager::Resolve(std::uint64_t id) const {
    return const_cast<TweenManager*>(this)->Resolve(id);
}

std::uint64_t TweenManager::Create(bool sequence) {
    // Dead slots are reclaimed before the pool grows. During a pass or a callback Recycle does
    // nothing, and a new slot is taken instead.
    if (free_.empty() && !retired_.empty()) Recycle();
    std::uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        // Records live in fixed chunks, so growth moves only the pointers to the chunks.
        // References to records held across a callback that creates tweens therefore stay valid.
        if (used_ == chunks_.size() * kChunk) chunks_.push_back(std::make_unique<TweenRecord[]>(kChunk));
        index = used_++;
    }
    TweenRecord& r = Rec(index);
    r.inUse = true;
    r.isSequence = sequence;
    if (sequence) r.ease = Ease::Linear;  // a sequence's own timeline runs evenly
    active_.push_back(index);
    ++liveRoots_;
    return IdOf(index);
}

void TweenManager::Retire(std::uint32_t index) {
    TweenRecord& r = Rec(index);
    if (!r.inUse) return;
    // The slot is marked dead but its contents stay until Recycle, since one of its callbacks may
    // still be running. Raising the generation makes handles given out so far stop resolving at
    // once.
    r.inUse = false;
    ++r.generation;
    Unlink(index, 0);
    Unlink(index, 1);
    if (r.generation == 0) r.generation = 1;
    // Nested tweens left this count when they were appended. They are retired below along with
    // their sequence, without running OnKill.
    if (r.parent == TweenRecord::kNone) --liveRoots_;
    retired_.push_back(index);
    for (const SequenceItem& it : r.items)
        if (it.child != TweenRecord::kNone) Retire(it.child);
}

// Returns dead slots to the pool once nothing can still be running their callbacks and the
// active list no longer names them.
void TweenManager::Recycle() {
    if (busy_ > 0 || userDepth_ > 0) return;
    if (!retired_.empty() || compactPending_) {
        // This has to happen before slots are freed: a reused slot still listed from its last life
        // would appear twice and advance twice per frame. Nested children leave the list here too,
        // because their sequence moves them.
        std::erase_if(active_, [this](std::uint32_t i) {
            const TweenRecord& r = Rec(i);
            return !r.inUse || r.parent != TweenRecord::kNone;
        });
        compactPending_ = false;
    }
    for (std::uint32_t i : retired_) {
        TweenRecord& r = Rec(i);
        // The generation must survive the reset, or an old handle could match the next tween
        // placed in this slot.
        std::uint32_t generation = r.generation;
        std::vector<SequenceItem> items = std::move(r.items);
        items.clear();  // keeps its capacity for the slot's next sequence
        r = TweenRecord{};
        r.generation = generation;
        r.items = std::move(items);
        free_.push_back(i);
    }
    retired_.clear();
}

bool TweenManager::Call(std::uint32_t index, std::function<void()> TweenRecord::*fn) {
    // A result of false means the tween died in its callback, and the caller must stop working on
    // it. Having no callback counts as success.
    TweenRecord& r = Rec(index);
    if (!(r.*fn)) return true;
    const std::uint32_t generation = r.generation;
    // Moved out for the call: the callback may replace itself, kill its tween or make new ones.
    std::function<void()> f = std::move(r.*fn);
    r.*fn = nullptr;
    {
        DepthGuard guard(userDepth_);
        f();
    }
    if (!Alive(index, generation)) return false;
    // Put back for later runs, such as the next OnUpdate or another OnComplete after Restart,
    // unless the callback has set a new one meanwhile.
    if (!(r.*fn)) r.*fn = std::move(f);
    return true;
}

// ---- reading and writing targets ----------------------------------------------------------------

void TweenManager::Read(TweenRecord& r, float* v) {
    Transform* t = r.transform;
    auto put = [v](const Vec3& p) { v[0] = p.x; v[1] = p.y; v[2] = p.z; };
    switch (r.prop) {
        case TweenProp::None: break;
        case TweenProp::Custom: {
            // A getter is the caller's code and may kill or create tweens, so it counts as a
            // running callback. The setter in Write is treated the same way.
            DepthGuard guard(userDepth_);
            std::visit([v](auto& a) {
                using A = std::decay_t<decltype(a)>;
                if constexpr (!std::is_same_v<A, std::monostate>) {
                    if (!a.get) return;
                    auto value = a.get();
                    if constexpr (std::is_same_v<decltype(value), float>) v[0] = value;
                    else for (int i = 0; i < value.length(); ++i) v[i] = value[i];
                }
            }, r.custom);
            break;
        }
        case TweenProp::Position: put(t->position()); break;
        case TweenProp::PositionAxis: v[0] = t->position()[r.axis]; break;
        case TweenProp::LocalPosition:
        case TweenProp::Shake: put(t->localPosition()); break;
        case TweenProp::LocalPositionAxis: v[0] = t->localPosition()[r.axis]; break;
        case TweenProp::Scale:
        case TweenProp::Punch: put(t->localScale()); break;
        case TweenProp::ScaleAxis: v[0] = t->localScale()[r.axis]; break;
        case TweenProp::Rotation: put(t->eulerAngles()); break;
        case TweenProp::LocalRotation: put(t->localEulerAngles()); break;
        case TweenProp::LocalQuat: FromQuat(t->localRotation(), v); break;
        case TweenProp::LookAt: FromQuat(t->rotation(), v); break;
    }
}

void TweenManager::Write(TweenRecord& r, const float* v) {
    Transform* t = r.transform;
    const Vec3 p{v[0], v[1], v[2]};
    switch (r.prop) {
        case TweenProp::None: break;
        case TweenProp::Custom: {
            DepthGuard guard(userDepth_);
            std::visit([v](auto& a) {
                using A = std::decay_t<decltype(a)>;
                if constexpr (std::is_same_v<A, TweenRecord::Access<float>>) {
                    if (a.set) a.set(v[0]);
                } else if constexpr (!std::is_same_v<A, std::monostate>) {
                    using T = std::decay_t<decltype(a.get())>;
                    T value;
                    for (int i = 0; i < value.length(); ++i) value[i] = v[i];
                    if (a.set) a.set(value);
                }
            }, r.custom);
            break;
        }
        case TweenProp::Position: t->SetPosition(p); break;
        // The other two axes are read back at the moment of writing, so an X tween and a Y tween
        // can run on one transform without undoing each other.
        case TweenProp::PositionAxis: t->SetPosition(WithAxis(t->position(), r.axis, v[0])); break;
        case TweenProp::LocalPosition:
        case TweenProp::Shake: t->SetLocalPosition(p); break;
        case TweenProp::LocalPositionAxis: t->SetLocalPosition(WithAxis(t->localPosition(), r.axis, v[0])); break;
        case TweenProp::Scale:
        case TweenProp::Punch: t->SetLocalScale(p); break;
        case TweenProp::ScaleAxis: t->SetLocalScale(WithAxis(t->localScale(), r.axis, v[0])); break;
        case TweenProp::Rotation: t->SetEulerAngles(p); break;
        case TweenProp::LocalRotation: t->SetLocalEulerAngles(p); break;
        case TweenProp::LocalQuat: t->SetLocalRotation(ToQuat(v)); break;
        case TweenProp::LookAt: t->SetRotation(ToQuat(v)); break;
    }
}

// Start values are read when the tween really starts (after its delay and OnStart).
void TweenManager::Startup(TweenRecord& r) {
    switch (r.prop) {
        case TweenProp::None: return;
        case TweenProp::LookAt: {
            Read(r, r.from);
            Vec3 point{r.aux[0], r.aux[1], r.aux[2]}, up{r.aux[3], r.aux[4], r.aux[5]};
            // The end rotation is worked out from where the transform stands now, not where it
            // stood when the tween was made. Closer than 1e-6 to the point there is no direction
            // to face, so the current rotation becomes the end.
            Vec3 dir = point - r.transform->position();
            Quat end = glm::length(dir) < 1e-6f ? ToQuat(r.from) : LookRotation(dir, up);
            FromQuat(end, r.to);
            return;
        }
        case TweenProp::Shake: {
            Read(r, r.from);
            // Drawn once, when the tween starts. Later loops and jumps then retrace the same path,
            // because ShakeOffset depends only on this seed, the settings and the fraction.
            std::uint32_t seed = world_->random.Next();
            std::memcpy(&r.aux[7], &seed, sizeof seed);
            return;
        }
        case TweenProp::Punch: Read(r, r.from); return;
        case TweenProp::LocalQuat:
            if (!r.startCaptured) {
                Read(r, r.from);
                if (r.relative) FromQuat(ToQuat(r.from) * ToQuat(r.to), r.to);
            }
            return;
        default: break;
    }
    bool offset = false;
    // After From() both ends are already set and the target shows the start value, so only the
    // change is left to work out.
    if (!r.startCaptured) {
        Read(r, r.from);
        if (r.relative) {
            for (int i = 0; i < r.components; ++i) r.to[i] += r.from[i];
            offset = true;
        }
    }
    // Angles take the short way round: from 350 to 10 is a change of 20, not -340. A relative end
    // resolved just above is left as it is, so an offset of 720 remains two full turns.
    for (int i = 0; i < r.components; ++i)
        r.change[i] = IsEuler(r.prop) && !offset ? DeltaAngle(r.from[i], r.to[i]) : r.to[i] - r.from[i];
}

void TweenManager::Apply(TweenRecord& r) {
    if (r.prop == TweenProp::None) return;
    int loop;
    double fraction;
    Displayed(r, loop, fraction);
    if (r.loopType == LoopType::Yoyo && (loop & 1)) fraction = 1.0 - fraction;  // played backward
    const float e = Evaluate(r.ease, float(fraction));
    float v[4];
    switch (r.prop) {
        case TweenProp::LocalQuat:
        case TweenProp::LookAt:
            FromQuat(glm::normalize(glm::slerp(ToQuat(r.from), ToQuat(r.to), e)), v);
            break;
        case TweenProp::Shake: {
            Vec3 p = Vec3(r.from[0], r.from[1], r.from[2]) + ShakeOffset(r, fraction);
            v[0] = p.x; v[1] = p.y; v[2] = p.z;
            break;
        }
        case TweenProp::Punch: {
            Vec3 p = Vec3(r.from[0], r.from[1], r.from[2]) + PunchOffset(r, fraction);
            v[0] = p.x; v[1] = p.y; v[2] = p.z;
            break;
        }
        default: {
            // Incremental shifts each loop by the full change: from 0 to 2, halfway through loop 1
            // with a linear ease, gives 0 + 2 * 1.5 = 3. The quaternion, shake and punch cases
            // above do not accumulate.
            const float k = r.loopType == LoopType::Incremental ? float(loop) : 0.f;
            for (int i = 0; i < r.components; ++i) v[i] = r.from[i] + r.change[i] * (k + e);
            break;
        }
    }
    Write(r, v);
}

// ---- playback -----------------------------------------------------------------------------------

void TweenManager::OnPostUpdate() {
    if (active_.empty()) return;
    const float scaled = world_->time.deltaTime;
    const float unscaled = world_->time.unscaledDeltaTime;
    ++busy_;
    // Tweens made during this pass wait for the next frame.
    const std::size_t n = active_.size();
    // Goes by position because a callback may add tweens and make the vector reallocate. While
    // busy_ is raised Recycle removes nothing, so entries do not shift during the walk.
    for (std::size_t k = 0; k < n; ++k) {
        const std::uint32_t index = active_[k];
        const TweenRecord& r = Rec(index);
        if (!r.inUse || r.parent != TweenRecord::kNone || !r.playing || r.complete) continue;
        const float dt = r.unscaled ? unscaled : scaled;
        if (dt <= 0.f) continue;  // a stopped clock freezes its tweens
        Advance(index, dt);
    }
    --busy_;
    Recycle();
}

void TweenManager::Advance(std::uint32_t index, float dt) {
    TweenRecord& r = Rec(index);
    const std::uint32_t generation = r.generation;
    // Elapsed time includes the delay: with a delay of 0.5 s, 0.7 s elapsed means 0.2 s of
    // playback. Time left over in the frame that ends the delay is therefore not lost.
    r.elapsed += dt;
    if (r.elapsed + kEps < r.delay) return;
    if (!GotoTime(index, std::max(0.0, r.elapsed - r.delay), Mode::Update)) return;
    // OnComplete may have restarted or killed it.
    if (Alive(index, generation) && r.complete && r.autoKill) KillIndex(index, true);
}

bool TweenManager::GotoTime(std::uint32_t index, double t, Mode mode) {
    return Rec(index).isSequence ? GotoSequence(index, t, mode) : GotoTweener(index, t, mode);
}

bool TweenManager::GotoTweener(std::uint32_t index, double t, Mode mode) {
    TweenRecord& r = Rec(index);
    const std::uint32_t generation = r.generation;
    if (!r.started) {
        r.started = true;
        // A first step in Silent mode (Goto or completing) reads the start values but passes over
        // OnStart, which then does not run later either, as the tween counts as started.
        if (mode == Mode::Update && !Call(index, &TweenRecord::onStart)) return false;
        Startup(r);
        if (!Alive(index, generation)) return false;
    }
    const bool wasComplete = r.complete;
    const int oldLoops = r.completedLoops;
    LoopState s = Locate(r, t);
    // The new state is stored before Apply, which reads it back through Displayed, and before the
    // callbacks, which may query the handle.
    r.completedLoops = s.loops;
    r.position = s.position;
    r.complete = s.complete;
    Apply(r);
    // A custom setter may have killed the tween during Apply.
    if (!Alive(index, generation)) return false;
    return mode != Mode::Update || RunLoopCallbacks(index, oldLoops, wasComplete);
}

bool TweenManager::RunLoopCallbacks(std::uint32_t index, int oldLoops, bool wasComplete) {
    TweenRecord& r = Rec(index);
    if (!Call(index, &TweenRecord::onUpdate)) return false;
    // A long frame that goes from 1 to 3 finished loops runs the callback twice. The count is read
    // again each time round, so a callback that restarts the tween ends the loop.
    for (int i = oldLoops; i < r.completedLoops && r.onStepComplete; ++i)
        if (!Call(index, &TweenRecord::onStepComplete)) return false;
    if (r.complete && !wasComplete && !Call(index, &TweenRecord::onComplete)) return false;
    return true;
}

bool TweenManager::GotoSequence(std::uint32_t index, double t, Mode mode) {
    TweenRecord& r = Rec(index);
    const std::uint32_t generation = r.generation;
    const bool first = !r.started;
    if (first) {
        r.started = true;
        if (mode == Mode::Update && !Call(index, &TweenRecord::onStart)) return false;
    }
    const bool wasComplete = r.complete;
    const int oldLoops = r.completedLoops;
    const bool yoyo = r.loopType == LoopType::Yoyo;
    const double d = r.duration;

    int l0 = 0;
    double f0 = 0.0;
    // The old place has to be taken before Locate's result overwrites it, since Render needs both
    // ends of the step. An unstarted sequence begins at loop 0, fraction 0.
    if (!first) Displayed(r, l0, f0);
    LoopState s = Locate(r, t);
    r.completedLoops = s.loops;
    r.position = s.position;
    r.complete = s.complete;
    int l1;
    double f1;
    Displayed(r, l1, f1);

    if (d <= 0.0) {
        // A sequence of zero length has its whole timeline at 0, so one step from 0 to 0 covers
        // it.
        if (!Render(index, 0.0, 0.0, mode, first || !yoyo)) return false;
    } else {
        // Timeline position of loop `loop` at time fraction `f` (yoyo loops run backward).
        auto at = [&](int loop, double f) {
            if (yoyo && (loop & 1)) f = 1.0 - f;
            return r.ease == Ease::Linear ? f * d : double(Evaluate(r.ease, float(f))) * d;
        };
        if (l1 == l0) {
            if (!Render(index, at(l0, f0), at(l1, f1), mode, first)) return false;
        } else if (l1 > l0) {
            // With a linear 2 s timeline, a step from 1.5 to 2.5 renders 1.5 to 2 first. A
            // restarting loop then rewinds 2 to 0 and plays 0 to 0.5, while a yoyo plays 2 back to
            // 1.5.
            if (!Render(index, at(l0, f0), at(l0, 1.0), mode, first)) return false;
            for (int loop = l0 + 1; loop <= l1; ++loop) {
                // A restarting loop first rewinds its children silently.
                if (!yoyo && !Render(index, at(loop - 1, 1.0), 0.0, Mode::Silent, false)) return false;
                // A restarted loop counts its starting point, so callbacks at 0 fire in every
                // loop. A yoyo does not: the callback at the turning point has just fired at the
                // end of the previous loop.
                if (!Render(index, at(loop, 0.0), at(loop, loop == l1 ? f1 : 1.0), mode, !yoyo)) return false;
            }
        } else if (!Render(index, at(l0, f0), at(l1, f1), Mode::Silent, false)) {
            return false;
        }
    }
    if (!Alive(index, generation)) return false;
    return mode != Mode::Update || RunLoopCallbacks(index, oldLoops, wasComplete);
}

// Moves a sequence's children and fires its callbacks from timeline position `from` to `to`.
bool TweenManager::Render(std::uint32_t index, double from, double to, Mode mode, bool includeFrom) {
    TweenRecord& r = Rec(index);
    const std::uint32_t generation = r.generation;
    // The item list is fixed once a sequence has started, so it may be walked across callbacks.
    std::vector<SequenceItem>& items = r.items;
    // The callback runs in place. If it kills the sequence, the items stay in memory until
    // Recycle, which waits for this guard.
    auto fire = [&](SequenceItem& it) {
        DepthGuard guard(userDepth_);
        it.callback();
    };
    if (to >= from) {
        for (std::size_t i = 0; i < items.size(); ++i) {
            SequenceItem& it = items[i];
            if (it.at > to + kEps) continue;
            if (it.child == TweenRecord::kNone) {
                // Without includeFrom the start of the window is left out: for a callback at 1.0,
                // the step 0.5 to 1.0 fires it and the step 1.0 to 1.5 does not.
                if (mode == Mode::Update && it.callback && (includeFrom || it.at > from + kEps)) {
                    fire(it);
                    if (!Alive(index, generation)) return false;
                }
                continue;
            }
            const TweenRecord& c = Rec(it.child);
            // A finished child rests at its end until a backward step resets it, so it does not
            // complete twice in one run.
            if (c.started && c.complete) continue;
            GotoTime(it.child, to - it.at, mode);
            if (!Alive(index, generation)) return false;
        }
    } else {
        // Walked from last to first, so that when several children drive the same property the
        // earliest one writes last and its value is what remains after a rewind.
        for (std::size_t i = items.size(); i-- > 0;) {
            SequenceItem& it = items[i];
            if (it.child == TweenRecord::kNone) {
                if (mode == Mode::Update && it.callback && it.at < from - kEps && it.at >= to - kEps) {
                    fire(it);
                    if (!Alive(index, generation)) return false;
                }
                continue;
            }
            const TweenRecord& c = Rec(it.child);
            // A child that has not started has read no start values, so there is nothing to take
            // back.
            if (!c.started || it.at > from + kEps) continue;
            if (c.complete && it.end <= to + kEps) continue;  // wholly before the window: stays at its end
            if (to <= it.at && c.completedLoops == 0 && c.position <= 0.0) continue;  // already at its start
            GotoTime(it.child, std::max(0.0, to - it.at), mode);
            if (!Alive(index, generation)) return false;
        }
    }
    return true;
}

// ---- control ------------------------------------------------------------------------------------

void TweenManager::CompleteNow(std::uint32_t index, bool runOnComplete) {
    TweenRecord& r = Rec(index);
    double end;
    if (r.loops >= 0) {
        end = r.duration * r.loops;
    } else {
        // An endless tween ends at the far end of its current loop (a yoyo: of a forward loop).
        int n = r.completedLoops + 1;
        // A yoyo with one finished loop is playing backward, so n goes from 2 to 3 and the tween
        // rests at its end value instead of its start.
        if (r.loopType == LoopType::Yoyo && n % 2 == 0) ++n;
        end = r.duration * n;
    }
    r.elapsed = r.delay + end;
    if (!GotoTime(index, end, Mode::Silent)) return;
    // Locate does not report an endless tween as complete, so it is marked here, before OnComplete
    // can query it.
    r.complete = true;
    if (runOnComplete) Call(index, &TweenRecord::onComplete);
}

void TweenManager::KillIndex(std::uint32_t index, bool runOnKill) {
    TweenRecord& r = Rec(index);
    if (!r.inUse) return;
    std::function<void()> onKill;
    // Taken out before Retire and run after it: the callback sees a dead handle, and killing the
    // same tween again from inside it does nothing.
    if (runOnKill) onKill = std::move(r.onKill);
    r.onKill = nullptr;
    Retire(index);
    if (onKill) {
        DepthGuard guard(userDepth_);
        onKill();
    }
}

void TweenManager::Kill(std::uint64_t id, bool complete) {
    TweenRecord* r = Resolve(id);
    if (!r || r->parent != TweenRecord::kNone) return;  // a nested tween belongs to its sequence
    std::uint32_t index = std::uint32_t(id & 0xffffffffu) - 1;
    if (complete && !r->complete) {
        CompleteNow(index, true);
        // OnComplete may have killed the tween itself; the id then no longer resolves, and OnKill
        // must not run a second time.
        if (!Resolve(id)) return;
    }
    KillIndex(index, true);
}

void TweenManager::Complete(std::uint64_t id) {
    TweenRecord* r = Resolve(id);
    if (!r || r->parent != TweenRecord::kNone || r->complete) return;
    std::uint32_t index = std::uint32_t(id & 0xffffffffu) - 1;
    CompleteNow(index, true);
    r = Resolve(id);
    // OnComplete may have restarted the tween, in which case it is no longer complete and lives
    // on.
    if (r && r->complete && r->autoKill) KillIndex(index, true);
}

void TweenManager::Restart(std::uint64_t id) {
    TweenRecord* r = Resolve(id);
    if (!r || r->parent != TweenRecord::kNone) return;
    std::uint32_t index = std::uint32_t(id & 0xffffffffu) - 1;
    // The started flag stays set, so the start values and a shake's seed are kept and OnStart does
    // not run again.
    if (r->started && !GotoTime(index, 0.0, Mode::Silent)) return;
    // Written after the jump because GotoTime fills these fields from Locate, which reports a
    // zero-length tween as complete even at time 0. Clearing the elapsed time also makes the delay
    // run again.
    r->elapsed = 0.0;
    r->completedLoops = 0;
    r->position = 0.0;
    r->complete = false;
    r->playing = true;
}

void TweenManager::Goto(std::uint64_t id, float seconds, bool andPlay) {
    TweenRecord* r = Resolve(id);
    if (!r || r->parent != TweenRecord::kNone) return;
    std::uint32_t index = std::uint32_t(id & 0xffffffffu) - 1;
    double t = std::max(0.0, double(seconds));
    // Held to the total play time: with three loops of 2 s, 9 becomes 6. An endless tween has no
    // upper limit.
    if (r->loops >= 0) t = std::min(t, r->duration * r->loops);
    const bool wasComplete = r->complete;
    r->elapsed = r->delay + t;
    if (!GotoTime(index, t, Mode::Silent)) return;
    // Set before OnComplete runs, so a Pause, Play or Restart made in the callback has the last
    // word.
    r->playing = andPlay;
    if (r->complete && !wasComplete) {
        if (!Call(index, &TweenRecord::onComplete)) return;
        if (r->complete && r->autoKill) KillIndex(index, true);
    }
}

void TweenManager::From(std::uint64_t id) {
    TweenRecord* r = Resolve(id);
    if (!r || r->started || r->startCaptured) return;
    // These kinds have no plain end value to swap with the current one, so the call leaves them as
    // they are.
    switch (r->prop) {
        case TweenProp::None:
        case TweenProp::LookAt:
        case TweenProp::Shake:
        case TweenProp::Punch: return;
        default: break;
    }
    float current[4]{};
    Read(*r, current);
    r = Resolve(id);  // a getter could, in theory, have killed it
    if (!r) return;
    if (r->prop == TweenProp::LocalQuat) {
        Quat start = r->relative ? ToQuat(current) * ToQuat(r->to) : ToQuat(r->to);
        FromQuat(start, r->from);
        std::copy(current, current + 4, r->to);
    } else {
        // With a current value of 5 and an end of 2, the tween runs from 2 to 5; if relative, from
        // 7 to 5.
        for (int i = 0; i < r->components; ++i) {
            r->from[i] = r->relative ? current[i] + r->to[i] : r->to[i];
            r->to[i] = current[i];
        }
    }
    r->startCaptured = true;
    Write(*r, r->from);  // the target shows the start value at once
}

// ---- sequences ----------------------------------------------------------------------------------

bool TweenManager::Append(std::uint64_t seqId, double at, std::uint64_t childId, bool join) {
    TweenRecord* s = Resolve(seqId);
    TweenRecord* c = Resolve(childId);
    // Together with the parent checks below, refusing to add a sequence to itself rules out
    // cycles, in which RootOf would never reach a top.
    if (!s || !c || !s->isSequence || s == c) return false;
    if (s->started || s->parent != TweenRecord::kNone) {
        log::Warning("tween: a sequence cannot take new entries once it has started or been nested");
        return false;
    }
    if (c->parent != TweenRecord::kNone || c->started) {
        log::Warning("tween: only a fresh tween can be added to a sequence");
        return false;
    }
    // A negative `at` means the end of the timeline. Appending a 2 s tween with a 0.5 s delay to a
    // 1 s sequence places it at 1.5 and makes the sequence 3.5 s long.
    double place = join ? s->lastInsert : (at < 0.0 ? s->duration : at);
    place += c->delay;  // the child's delay becomes its offset on the timeline
    c->delay = 0.f;
    c->elapsed = 0.0;
    if (c->loops < 0) {
        log::Warning("tween: endless loops inside a sequence play once");
        c->loops = 1;
    }
    const std::uint32_t seqIndex = std::uint32_t(seqId & 0xffffffffu) - 1;
    const std::uint32_t childIndex = std::uint32_t(childId & 0xffffffffu) - 1;
    c->parent = seqIndex;
    // Create counted the child as a top-level tween. It also stays in the active list until the
    // next Recycle, and the update pass skips it because it has a parent.
    --liveRoots_;
    compactPending_ = true;
    SequenceItem item;
    item.at = place;
    item.end = place + c->duration * c->loops;
    item.child = childIndex;
    // Items stay sorted by start time. A new one goes after those with the same time, so equal
    // entries play in the order they were added.
    auto pos = std::upper_bound(s->items.begin(), s->items.end(), place,
                                [](double a, const SequenceItem& b) { return a < b.at; });
    s->items.insert(pos, std::move(item));
    s->lastInsert = place;
    s->duration = std::max(s->duration, place + c->duration * c->loops);
    return true;
}

void TweenManager::AppendInterval(std::uint64_t seqId, float seconds) {
    TweenRecord* s = Resolve(seqId);
    if (!s || !s->isSequence || s->started || s->parent != TweenRecord::kNone) return;
    // Only the length grows. The next Append starts after the gap, while a Join still starts with
    // the last added tween.
    s->duration += std::max(0.f, seconds);
}

void TweenManager::PrependInterval(std::uint64_t seqId, float seconds) {
    TweenRecord* s = Resolve(seqId);
    if (!s || !s->isSequence || s->started || s->parent != TweenRecord::kNone) return;
    const double shift = std::max(0.f, seconds);
    for (SequenceItem& it : s->items) {
        it.at += shift;
        it.end += shift;
    }
    s->duration += shift;
    // The Join position moves along with the items, or a following Join would start too early by
    // the length of the interval.
    s->lastInsert += shift;
}

void TweenManager::InsertCallback(std::uint64_t seqId, double at, std::function<void()> fn, bool append) {
    TweenRecord* s = Resolve(seqId);
    if (!s || !s->isSequence || !fn) return;
    if (s->started || s->parent != TweenRecord::kNone) {
        log::Warning("tween: a sequence cannot take new entries once it has started or been nested");
        return;
    }
    double place = append ? s->duration : std::max(0.0, at);
    SequenceItem item;
    item.at = item.end = place;
    item.callback = std::move(fn);
    auto pos = std::upper_bound(s->items.begin(), s->items.end(), place,
                                [](double a, const SequenceItem& b) { return a < b.at; });
    // The Join position is left alone: a Join after a callback still starts with the last added
    // tween.
    s->items.insert(pos, std::move(item));
    // A callback placed past the end lengthens the timeline, since playback would otherwise stop
    // before reaching it.
    s->duration = std::max(s->duration, place);
}

// ---- by target ----------------------------------------------------------------------------------

template <class Select, class Act> int TweenManager::ForEachTopLevel(Select select, Act act) {
    // Acting may kill or create tweens: walk the list as it stood, recycle afterwards.
    int count = 0;
    ++busy_;
    const std::size_t n = active_.size();
    for (std::size_t k = 0; k < n; ++k) {
        const std::uint32_t index = active_[k];
        const TweenRecord& r = Rec(index);
        // Tested as each entry is reached, so a tween already killed by an earlier action is
        // neither counted nor acted on.
        if (!r.inUse || r.parent != TweenRecord::kNone || !select(r)) continue;
        ++count;
        act(IdOf(index));
    }
    --busy_;
    Recycle();
    return count;
}

int TweenManager::KillTarget(const void* target, bool complete) {
    // Without this test a null target would match every tween that has no target.
    if (!target) return 0;
    return ForEachTopLevel([&](const TweenRecord& r) { return r.target == target; },
                           [&](std::uint64_t id) { Kill(id, complete); });
}

int TweenManager::CompleteTarget(const void* target) {
    if (!target) return 0;
    return ForEachTopLevel([&](const TweenRecord& r) { return r.target == target && !r.complete; },
                           [&](std::uint64_t id) { Complete(id); });
}

bool TweenManager::IsTweening(const void* target) const {
    if (!target) return false;
    for (std::uint32_t index : active_) {
        const TweenRecord& r = Rec(index);
        if (r.inUse && r.parent == TweenRecord::kNone && r.target == target && !r.complete) return true;
    }
    return false;
}

int TweenManager::KillAll(bool complete) {
    return ForEachTopLevel([](const TweenRecord&) { return true; },
                           [&](std::uint64_t id) { Kill(id, complete); });
}

void TweenManager::SetTargets(std::uint64_t id, const void* target, GameObject* owner) {
    TweenRecord* r = Resolve(id);
    if (!r) return;
    const std::uint32_t index = std::uint32_t(id & 0xffffffffu) - 1;
    // The old keys must be unlinked before the new ones are stored, as Unlink finds its list
    // through the key in the record.
    Unlink(index, 0);
    Unlink(index, 1);
    r->target = target;
    r->owner = owner;
    Link(index, 0, target);
    // When owner and target are the same pointer the second slot stays empty, so a tween is not
    // listed twice under one key.
    Link(index, 1, static_cast<const void*>(owner) == target ? nullptr : owner);
}

void TweenManager::Link(std::uint32_t index, int slot, const void* key) {
    TweenRecord& r = Rec(index);
    r.linkKey[slot] = key;
    if (!key) return;
    // A node names a record and one of its two slots: slot 1 of record 5 is node 11, and 11 >> 1
    // and 11 & 1 give back 5 and 1.
    const std::uint32_t node = index * 2 + std::uint32_t(slot);
    const std::uint32_t head = targets_.Find(key);
    // New nodes go in at the head, so linking takes no walk through the list.
    r.linkNext[slot] = head;
    r.linkPrev[slot] = TweenRecord::kNone;
    if (head != TweenRecord::kNone) Rec(head >> 1).linkPrev[head & 1] = node;
    targets_.Set(key, node);
}

void TweenManager::Unlink(std::uint32_t index, int slot) {
    TweenRecord& r = Rec(index);
    const void* key = r.linkKey[slot];
    if (!key) return;
    const std::uint32_t next = r.linkNext[slot], prev = r.linkPrev[slot];
    // Without a predecessor the node was the head: either the next node takes over in the map, or
    // the list is empty and its key is removed.
    if (prev != TweenRecord::kNone) Rec(prev >> 1).linkNext[prev & 1] = next;
    else if (next != TweenRecord::kNone) targets_.Set(key, next);
    else targets_.Erase(key);
    if (next != TweenRecord::kNone) Rec(next >> 1).linkPrev[next & 1] = prev;
    r.linkKey[slot] = nullptr;
    r.linkNext[slot] = r.linkPrev[slot] = TweenRecord::kNone;
}

// A tween whose target is gone stops at once and runs nothing; a nested one takes its whole
// sequence down, since the sequence's callbacks usually belong to the same object.
void TweenManager::KillDestroyed(const void* key) {
    // The head is looked up afresh each time, because killing one root also unlinks its children
    // and may take several nodes off this list at once.
    for (std::uint32_t node; (node = targets_.Find(key)) != TweenRecord::kNone;) {
        const std::uint32_t root = RootOf(node >> 1);
        if (Rec(root).inUse) KillIndex(root, false);
        else Unlink(node >> 1, int(node & 1));  // cannot happen; keeps the loop finite regardless
    }
}

void TweenManager::OnComponentDestroyed(Component& c) { KillDestroyed(&c); }

void TweenManager::OnObjectDestroyed(GameObject& o) {
    KillDestroyed(&o);
    // Transform shortcuts use the transform as their target, so its key has to be cleared along
    // with the object's own.
    KillDestroyed(&o.transform());
}

}  // namespace engine
