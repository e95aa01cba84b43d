#pragma once
// Runs every tween of one world: pooled records addressed by generation-checked ids, updated
// after Update (OnPostUpdate). Created on demand by the free functions of Tween.h; an
// application may add it up front with TweenManager::Of(world).
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/World.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenTargetIndex.h"

namespace engine {

struct TweenRecord;

class TweenManager : public Subsystem {
public:
    explicit TweenManager(World& world);
    ~TweenManager() override;
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    // The manager of `world`, added if it has none yet.
    static TweenManager& Of(World& world);
    static TweenManager* Find(World& world);

    void OnPostUpdate() override;
    void OnComponentDestroyed(Component& c) override;
    void OnObjectDestroyed(GameObject& o) override;

    World& world() const { return *world_; }
    int activeCount() const { return liveRoots_; }

    // Used by the handles and the shortcut functions.
    static Tween MakeHandle(std::uint64_t id);
    static Sequence MakeSequenceHandle(std::uint64_t id);
    std::uint64_t Create(bool sequence);
    TweenRecord* Resolve(std::uint64_t id);
    const TweenRecord* Resolve(std::uint64_t id) const;
    // Reads the current value of a freshly made tween's target (for From()).
    void Read(TweenRecord& r, float* out);
    // Names what Kill(target) and destruction match; `owner` is the object of a transform target.
    void SetTargets(std::uint64_t id, const void* target, GameObject* owner);
    void Write(TweenRecord& r, const float* v);

    void Kill(std::uint64_t id, bool complete);
    void Complete(std::uint64_t id);
    void Restart(std::uint64_t id);
    void Goto(std::uint64_t id, float seconds, bool andPlay);
    void From(std::uint64_t id);

    bool Append(std::uint64_t seq, double at, std::uint64_t child, bool join);
    void AppendInterval(std::uint64_t seq, float seconds);
    void PrependInterval(std::uint64_t seq, float seconds);
    void InsertCallback(std::uint64_t seq, double at, std::function<void()> fn, bool append);

    int KillTarget(const void* target, bool complete);
    int CompleteTarget(const void* target);
    bool IsTweening(const void* target) const;
    int KillAll(bool complete);

private:
    enum class Mode { Update, Silent };

    TweenRecord& Rec(std::uint32_t index) const;
    std::uint64_t IdOf(std::uint32_t index) const;
    bool Alive(std::uint32_t index, std::uint32_t generation) const;
    std::uint32_t RootOf(std::uint32_t index) const;

    void Advance(std::uint32_t index, float dt);
    bool GotoTime(std::uint32_t index, double t, Mode mode);
    bool GotoTweener(std::uint32_t index, double t, Mode mode);
    bool GotoSequence(std::uint32_t index, double t, Mode mode);
    bool Render(std::uint32_t index, double from, double to, Mode mode, bool includeFrom);
    bool RunLoopCallbacks(std::uint32_t index, int oldLoops, bool wasComplete);
    void Startup(TweenRecord& r);
    void Apply(TweenRecord& r);
    void CompleteNow(std::uint32_t index, bool runOnComplete);
    // Ends a root tween; OnKill runs unless the target is gone.
    void KillIndex(std::uint32_t index, bool runOnKill);
    void Retire(std::uint32_t index);
    // Runs one callback of a record safely: the callback may kill or create tweens.
    bool Call(std::uint32_t index, std::function<void()> TweenRecord::*fn);
    void KillDestroyed(const void* key);
    void Link(std::uint32_t index, int slot, const void* key);
    void Unlink(std::uint32_t index, int slot);
    void Recycle();
    // Acts on every live top-level tween that `select` picks; returns how many.
    template <class Select, class Act> int ForEachTopLevel(Select select, Act act);

    World* world_;
    static constexpr std::uint32_t kChunk = 256;
    std::vector<std::unique_ptr<TweenRecord[]>> chunks_;
    std::uint32_t used_ = 0;              // slots ever handed out
    std::vector<std::uint32_t> free_;
    std::vector<std::uint32_t> retired_;  // dead, still listed in active_ or holding callbacks
    std::vector<std::uint32_t> active_;   // root tweens in creation order
    TweenTargetIndex targets_;            // target or owner -> its tweens
    int liveRoots_ = 0;
    int userDepth_ = 0;                   // > 0 while a callback, getter or setter runs
    int busy_ = 0;                        // > 0 while a pass walks active_
    bool compactPending_ = false;         // nested tweens still listed in active_
};

}  // namespace engine
