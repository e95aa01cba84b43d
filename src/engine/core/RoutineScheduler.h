#pragma once
// Runs every routine and delayed call of a world. Single-threaded; resumed from World::Tick.
#include <string_view>
#include <vector>

#include "engine/core/Routine.h"

namespace engine {

class Component;
struct Time;

class RoutineScheduler {
public:
    using Method = std::function<void(Component&)>;

    RoutineScheduler();
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    void Bind(const Time* time) { time_ = time; }

    // Runs the routine at once up to its first wait. `name` must outlive the routine
    // (routine names come from the type registry).
    Coroutine Start(Component* owner, Routine routine, std::string_view name = {});
    void Stop(Coroutine handle);
    void StopByName(const Component* owner, std::string_view name);
    void StopAll(const Component* owner);
    bool IsRunning(Coroutine handle) const;
    std::size_t runningCount() const { return live_; }

    // `method` must outlive the call (methods live in the type registry).
    void Invoke(Component* owner, const Method* method, std::string_view name, float delaySeconds);
    void CancelInvoke(const Component* owner, std::string_view name = {});  // empty: all of owner's
    bool IsInvoking(const Component* owner, std::string_view name) const;

    // The frame's resumption point: delayed calls that are due, then routines that are due.
    void Resume();

    // Used by the wait objects.
    static RoutineScheduler* Current();
    void SuspendOnTime(std::uint64_t id, double seconds, bool realtime);
    void SuspendOnFrame(std::uint64_t id);
    void SuspendOnPredicate(std::uint64_t id, const std::function<bool()>* predicate);
    void SuspendOnRoutine(std::uint64_t id, Coroutine other);
    void SetCurrent();

private:
    enum class WaitKind : unsigned char { None, ScaledTime, RealTime, Frame, Predicate, Routine };
    struct Entry {
        Routine::Handle handle{};
        Component* owner = nullptr;
        std::string_view name;
        double due = 0;
        std::uint64_t readyFrame = 0;
        const std::function<bool()>* predicate = nullptr;
        std::uint64_t waitOn = 0;
        std::uint32_t generation = 1;
        WaitKind wait = WaitKind::None;
        bool inUse = false;
        bool running = false;
        bool stopRequested = false;
    };
    struct PendingInvoke {
        Component* owner;
        const Method* method;
        std::string_view name;
        double due;
        std::uint64_t readyFrame;
        bool cancelled;
    };

    Entry* Find(std::uint64_t id);
    const Entry* Find(std::uint64_t id) const;
    bool Issued(std::uint64_t id) const;  // this scheduler handed the id out (maybe long ago)
    void RunEntry(std::uint32_t index);
    void Release(std::uint32_t index);
    bool IsDue(const Entry& e) const;
    std::uint64_t frame() const;

    const Time* time_ = nullptr;
    std::vector<Entry> entries_;
    std::vector<std::uint32_t> free_;
    std::vector<std::uint32_t> retired_;  // released, waiting to leave order_
    std::vector<std::uint32_t> order_;     // entries in start order
    std::vector<PendingInvoke> invokes_;
    std::size_t live_ = 0;
};

}  // namespace engine
