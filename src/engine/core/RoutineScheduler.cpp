#include "engine/core/RoutineScheduler.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <new>

#include "engine/core/Check.h"
#include "engine/core/Component.h"
#include "engine/core/Time.h"
#include "engine/platform/Log.h"

namespace engine {

namespace {

// Each thread's current scheduler (its current world's).
thread_local RoutineScheduler* g_current = nullptr;

// Size-classed free lists for coroutine frames, one set per thread (a routine lives and ends
// on its world's thread).
struct FramePool {
    static constexpr std::size_t kClass = 64;
    static constexpr std::size_t kClasses = 64;  // frames up to 4 KiB are pooled
    struct Node { Node* next; };
    std::array<Node*, kClasses> heads{};
    ~FramePool() {
        for (Node*& h : heads)
            while (h) { Node* n = h->next; std::free(h); h = n; }
    }
    void* Allocate(std::size_t size) {
        // Rounds up to 64-byte classes: 100 bytes give class 2, a 128-byte block from heads[1];
        // 4097 bytes give 65 and go to operator new.
        std::size_t c = (size + kClass - 1) / kClass;
        if (c == 0 || c > kClasses) return ::operator new(size);
        if (Node* n = heads[c - 1]) { heads[c - 1] = n->next; return n; }
        void* p = std::malloc(c * kClass);
        if (!p) throw std::bad_alloc();
        return p;
    }
    void Free(void* p, std::size_t size) {
        // The size must be the one given to Allocate, since it alone tells where the block
        // belongs.
        std::size_t c = (size + kClass - 1) / kClass;
        if (c == 0 || c > kClasses) { ::operator delete(p); return; }
        Node* n = static_cast<Node*>(p);
        n->next = heads[c - 1];
        heads[c - 1] = n;
    }
};

FramePool& Pool() {
    thread_local FramePool pool;
    return pool;
}

// Slot 0 of generation 1 becomes 0x100000001. The added 1 keeps the low half above zero, so id 0
// can stand for no routine.
constexpr std::uint64_t MakeId(std::uint32_t index, std::uint32_t gen) {
    return (std::uint64_t(gen) << 32) | (std::uint64_t(index) + 1);
}
constexpr std::uint32_t IndexOf(std::uint64_t id) { return std::uint32_t(id & 0xffffffffu) - 1; }
constexpr std::uint32_t GenOf(std::uint64_t id) { return std::uint32_t(id >> 32); }

}  // namespace

void* Routine::promise_type::operator new(std::size_t size) { return Pool().Allocate(size); }
void Routine::promise_type::operator delete(void* p, std::size_t size) noexcept { Pool().Free(p, size); }

// Swallowing the exception keeps it from leaving resume(); the coroutine goes on to its final
// suspend point and RunEntry can clean up its slot.
void Routine::promise_type::unhandled_exception() noexcept {
    try {
        throw;
    } catch (const std::exception& e) {
        log::Error(std::string("routine ended by an exception: ") + e.what());
    } catch (...) {
        log::Error("routine ended by an unknown exception");
    }
}

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (h_) h_.destroy();
        h_ = o.h_;
        o.h_ = {};
    }
    return *this;
}

Routine::~Routine() {
    if (h_) h_.destroy();
}

namespace {
constexpr const char* kWaitOutsideScheduler = "a wait is awaited only by a routine its world runs (started with StartCoroutine)";
RoutineScheduler& SchedulerForWait() {
    RoutineScheduler* s = RoutineScheduler::Current();
    STEPBACK_ASSERT(s, kWaitOutsideScheduler);
    return *s;
}
}  // namespace

template <bool Realtime> void TimedWait<Realtime>::await_suspend(Routine::Handle h) const {
    SchedulerForWait().SuspendOnTime(h.promise().id, seconds_, Realtime);
}
template class TimedWait<false>;
template class TimedWait<true>;
void NextFrame::await_suspend(Routine::Handle h) const {
    SchedulerForWait().SuspendOnFrame(h.promise().id);
}
void WaitUntil::await_suspend(Routine::Handle h) const {
    SchedulerForWait().SuspendOnPredicate(h.promise().id, &predicate_);
}
void WaitForRoutine::await_suspend(Routine::Handle h) const {
    SchedulerForWait().SuspendOnRoutine(h.promise().id, routine);
}

RoutineScheduler::RoutineScheduler() {
    entries_.reserve(256);
    order_.reserve(256);
    invokes_.reserve(64);
    if (!g_current) g_current = this;
}

RoutineScheduler::~RoutineScheduler() {
    for (std::uint32_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].inUse && entries_[i].handle) entries_[i].handle.destroy();
    if (g_current == this) g_current = nullptr;
}

RoutineScheduler* RoutineScheduler::Current() { return g_current; }
void RoutineScheduler::SetCurrent() { g_current = this; }

std::uint64_t RoutineScheduler::frame() const { return time_ ? time_->frameCount : 0; }

// A stale id fails on the generation: slot 3 released in generation 1 is in generation 2
// afterwards. The pointer holds only until entries_ grows.
RoutineScheduler::Entry* RoutineScheduler::Find(std::uint64_t id) {
    if (id == 0) return nullptr;
    std::uint32_t i = IndexOf(id);
    if (i >= entries_.size()) return nullptr;
    Entry& e = entries_[i];
    return e.inUse && e.generation == GenOf(id) ? &e : nullptr;
}
const RoutineScheduler::Entry* RoutineScheduler::Find(std::uint64_t id) const {
    return const_cast<RoutineScheduler*>(this)->Find(id);
}

bool RoutineScheduler::Issued(std::uint64_t id) const {
    if (id == 0) return true;  // the empty handle: no routine
    const std::uint32_t i = IndexOf(id);
    if (i >= entries_.size()) return false;
    // A released slot moves on to the next generation: older ones are stale, a newer one (or
    // the current one of a free slot) was never handed out here.
    const Entry& e = entries_[i];
    return GenOf(id) < e.generation || (GenOf(id) == e.generation && e.inUse);
}

Coroutine RoutineScheduler::Start(Component* owner, Routine routine, std::string_view name) {
    Routine::Handle h = routine.Release();
    STEPBACK_ASSERT(h, "a routine is started once: not an empty or already started one");
    if (!h) return {};
    std::uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = std::uint32_t(entries_.size());
        entries_.emplace_back();
        // Every slot stands at most once in each of these lists: sized with the slots, they
        // never grow while routines come and go.
        free_.reserve(entries_.capacity());
        retired_.reserve(entries_.capacity());
        order_.reserve(entries_.capacity());
    }
    Entry& e = entries_[index];
    e.handle = h;
    e.owner = owner;
    e.name = name;
    e.wait = WaitKind::None;
    e.inUse = true;
    e.running = false;
    e.stopRequested = false;
    std::uint64_t id = MakeId(index, e.generation);
    h.promise().id = id;
    order_.push_back(index);
    ++live_;
    RunEntry(index);  // up to the first wait, like a plain call
    return Coroutine{id};
}

void RoutineScheduler::RunEntry(std::uint32_t index) {
    RoutineScheduler* previous = g_current;
    g_current = this;
    {
        Entry& e = entries_[index];
        e.running = true;
        e.wait = WaitKind::None;
        Routine::Handle h = e.handle;
        h.resume();  // may start other routines and grow entries_: re-read after
    }
    g_current = previous;
    Entry& e = entries_[index];
    e.running = false;
    // running is false by now, so Release really frees the slot. A wait still at None means that
    // the routine registered nothing the scheduler could wake it from.
    if (e.stopRequested || e.handle.done() || e.wait == WaitKind::None) Release(index);
}

void RoutineScheduler::Release(std::uint32_t index) {
    Entry& e = entries_[index];
    if (!e.inUse) return;
    if (e.running) {  // stopping itself: finish after it suspends
        e.stopRequested = true;
        return;
    }
    // The slot is emptied and its generation raised before the frame goes, so destructors that
    // call back into the scheduler find the old id dead. They may also grow entries_, so e must
    // not be used after destroy().
    Routine::Handle h = e.handle;
    e.handle = {};
    e.inUse = false;
    e.owner = nullptr;
    e.predicate = nullptr;
    ++e.generation;
    // The slot is reused only after the order list has dropped it (see Resume), so that a
    // reused slot never stands twice in the order list.
    retired_.push_back(index);
    --live_;
    if (h) h.destroy();  // runs the destructors of the routine's locals
}

void RoutineScheduler::Stop(Coroutine handle) {
    // A stale handle (its routine ended or was stopped) is fine; one from elsewhere is not.
    STEPBACK_ASSERT(Issued(handle.id), "a routine handle is used only with the world that started it");
    if (Entry* e = Find(handle.id)) Release(std::uint32_t(e - entries_.data()));
}

// An unnamed routine is not matched, even by an empty name. Entries are fetched anew by index
// because Release can run destructors that grow the table.
void RoutineScheduler::StopByName(const Component* owner, std::string_view name) {
    for (std::uint32_t i = 0; i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        if (e.inUse && e.owner == owner && !e.name.empty() && e.name == name) Release(i);
    }
}

void RoutineScheduler::StopAll(const Component* owner) {
    for (std::uint32_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].inUse && entries_[i].owner == owner) Release(i);
    CancelInvoke(owner);
}

bool RoutineScheduler::IsRunning(Coroutine handle) const {
    STEPBACK_ASSERT(Issued(handle.id), "a routine handle is used only with the world that started it");
    const Entry* e = Find(handle.id);
    return e && !e->stopRequested;
}

void RoutineScheduler::SuspendOnTime(std::uint64_t id, double seconds, bool realtime) {
    Entry* e = Find(id);
    STEPBACK_ASSERT(e && e->running, kWaitOutsideScheduler);
    if (!e) return;
    e->wait = realtime ? WaitKind::RealTime : WaitKind::ScaledTime;
    double now = time_ ? (realtime ? time_->unscaledTime : time_->time) : 0.0;
    e->due = now + seconds;
    e->readyFrame = frame() + 1;
}

void RoutineScheduler::SuspendOnFrame(std::uint64_t id) {
    STEPBACK_ASSERT(Find(id) && Find(id)->running, kWaitOutsideScheduler);
    if (Entry* e = Find(id)) {
        e->wait = WaitKind::Frame;
        e->readyFrame = frame() + 1;
    }
}

void RoutineScheduler::SuspendOnPredicate(std::uint64_t id, const std::function<bool()>* predicate) {
    STEPBACK_ASSERT(Find(id) && Find(id)->running, kWaitOutsideScheduler);
    if (Entry* e = Find(id)) {
        e->wait = WaitKind::Predicate;
        e->predicate = predicate;
        e->readyFrame = frame() + 1;
    }
}

void RoutineScheduler::SuspendOnRoutine(std::uint64_t id, Coroutine other) {
    STEPBACK_ASSERT(Find(id) && Find(id)->running, kWaitOutsideScheduler);
    STEPBACK_ASSERT(Issued(other.id), "a routine handle is used only with the world that started it");
    if (Entry* e = Find(id)) {
        e->wait = WaitKind::Routine;
        e->waitOn = other.id;
        e->readyFrame = frame() + 1;
    }
}

bool RoutineScheduler::IsDue(const Entry& e) const {
    if (!e.inUse || e.running || e.stopRequested || frame() < e.readyFrame) return false;
    // A hair of tolerance so that 30 frames of 1/60 s end a 0.5 s wait, as a designer expects.
    constexpr double kEps = 1e-6;
    switch (e.wait) {
        case WaitKind::ScaledTime: return time_ && time_->time + kEps >= e.due;
        case WaitKind::RealTime: return time_ && time_->unscaledTime + kEps >= e.due;
        case WaitKind::Frame: return true;
        case WaitKind::Predicate: return !e.predicate || (*e.predicate)();
        // An ended, stopped or empty handle counts as done. If the other routine stands later in
        // start order and ends in this pass, the waiter notices in the next one.
        case WaitKind::Routine: return !IsRunning(Coroutine{e.waitOn});
        case WaitKind::None: return false;
    }
    return false;
}

void RoutineScheduler::Invoke(Component* owner, const Method* method, std::string_view name, float delay) {
    double now = time_ ? time_->time : 0.0;
    invokes_.push_back({owner, method, name, now + delay, frame() + 1, false});
}

// Only flags the calls: Resume may be walking invokes_ by index, and it erases the flagged ones
// after the walk.
void RoutineScheduler::CancelInvoke(const Component* owner, std::string_view name) {
    for (auto& inv : invokes_)
        if (inv.owner == owner && (name.empty() || inv.name == name)) inv.cancelled = true;
}

bool RoutineScheduler::IsInvoking(const Component* owner, std::string_view name) const {
    for (auto& inv : invokes_)
        if (!inv.cancelled && inv.owner == owner && inv.name == name) return true;
    return false;
}

void RoutineScheduler::Resume() {
    RoutineScheduler* previous = g_current;
    g_current = this;
    // Delayed calls first. Calls added while running wait for a later frame.
    std::size_t n = invokes_.size();
    for (std::size_t i = 0; i < n; ++i) {
        // A copy, since the method may call Invoke and make the vector move its elements.
        PendingInvoke inv = invokes_[i];
        if (inv.cancelled || frame() < inv.readyFrame || !time_ || time_->time + 1e-6 < inv.due) continue;
        // Flagged before the call, so IsInvoking no longer counts it while the method runs, and
        // the method may schedule itself again.
        invokes_[i].cancelled = true;
        (*inv.method)(*inv.owner);
    }
    std::erase_if(invokes_, [](const PendingInvoke& p) { return p.cancelled; });

    // Routines in start order; ones started during this pass already ran to their first wait.
    std::size_t count = order_.size();
    for (std::size_t k = 0; k < count; ++k) {
        std::uint32_t index = order_[k];
        // A routine released earlier in the pass still has its index here; IsDue rejects it
        // because inUse is false.
        if (IsDue(entries_[index])) RunEntry(index);
    }
    // Drop finished entries from the order list, keeping it in start order.
    std::size_t w = 0;
    for (std::size_t k = 0; k < order_.size(); ++k) {
        std::uint32_t index = order_[k];
        // With slot 7 released, the list 4, 7, 2 becomes 4, 2.
        if (entries_[index].inUse) order_[w++] = index;
    }
    order_.resize(w);
    // Only now may Start reuse the retired slots, as order_ no longer names them.
    free_.insert(free_.end(), retired_.begin(), retired_.end());
    retired_.clear();
    g_current = previous;
}

}  // namespace engine
