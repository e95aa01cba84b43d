#pragma once
// State that belongs to one running game rather than to the process: a game class keeps its
// live instance, or a flag every part of it reads, in a static field as usual, but declares the
// field as a WorldLocal. Each world then has its own copy, made on first use in that world and
// gone with it, so two worlds on two threads never share it and a fresh world (a test, a replay)
// starts from the declared value without anyone resetting it:
//
//     static inline engine::WorldLocal<InGameManager*> uniqueInstance{nullptr};
//     InGameManager::uniqueInstance = this;           // this world's copy
//     InGameManager::uniqueInstance->m_curGameState;  // read through the current world
//
// A WorldLocal is reached through World::Current(): using one with no world current on the
// thread is a mistake, and stops the program with a message in every build. WorldSetting is the form for start-up
// configuration that is set before the first world exists (the services settings): with no
// world current it is the thread's start-up value, and every world made later on the thread
// starts from a copy of it.
#include <atomic>
#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>


namespace engine {

class World;

namespace detail {

// One world's copy of one WorldLocal.
struct WorldSlot {
    virtual ~WorldSlot() = default;
};
template <class T> struct WorldSlotOf final : WorldSlot {
    template <class... A> explicit WorldSlotOf(A&&... a) : value(std::forward<A>(a)...) {}
    T value;
};

// The current world's slots on this thread (empty with no world current), read inline by every
// WorldLocal access; kept by World.
struct SlotTable {
    std::unique_ptr<WorldSlot>* data = nullptr;
    std::size_t size = 0;
};
extern constinit thread_local SlotTable t_slotTable;

// Every WorldLocal takes a key when it is constructed (static initialisation, before main).
std::size_t NextWorldSlotKey();
// Stores `slot` under `key` in the current world and returns it.
WorldSlot* AddWorldSlot(std::size_t key, std::unique_ptr<WorldSlot> slot);
bool HasCurrentWorld();
// The same for the calling thread's start-up values (WorldSetting with no world current).
WorldSlot* FindThreadSlot(std::size_t key);
WorldSlot* AddThreadSlot(std::size_t key, std::unique_ptr<WorldSlot> slot);

template <class T, bool kThreadFallback> class WorldLocalBase {
public:
    WorldLocalBase() : key_(NextWorldSlotKey()) {}
    template <class A> explicit WorldLocalBase(A&& initial)
        : key_(NextWorldSlotKey()), initial_(std::forward<A>(initial)) {}
    WorldLocalBase(const WorldLocalBase&) = delete;
    WorldLocalBase& operator=(const WorldLocalBase&) = delete;

    T& get() const {
        const SlotTable& t = t_slotTable;
        if (key_ < t.size)
            if (WorldSlot* s = t.data[key_].get()) return static_cast<WorldSlotOf<T>*>(s)->value;
        return Make();
    }
    operator T&() const { return get(); }
    T* operator&() const { return &get(); }
    template <class U> WorldLocalBase& operator=(U&& v) {
        get() = std::forward<U>(v);
        return *this;
    }
    // Pointer-like values (singletons, shared objects) are used through the field itself;
    // other values' members are reached with -> too (`OnLoaded->AddListener(...)`).
    auto operator->() const {
        if constexpr (std::is_pointer_v<T>) return get();
        else if constexpr (requires(T& t) { t.operator->(); }) return get().operator->();
        else return &get();
    }
    decltype(auto) operator*() const { return *get(); }
    template <class U> bool operator==(const U& other) const { return get() == other; }
    explicit operator bool() const
        requires(!std::is_same_v<T, bool>)
    {
        return bool(get());
    }

private:
    T& Make() const {
        if constexpr (kThreadFallback) {
            if (!HasCurrentWorld()) return ThreadValue();
            auto slot = std::make_unique<WorldSlotOf<T>>(ThreadValue());
            return static_cast<WorldSlotOf<T>*>(AddWorldSlot(key_, std::move(slot)))->value;
        } else {
            if constexpr (std::is_copy_constructible_v<T>) {
                auto slot = std::make_unique<WorldSlotOf<T>>(initial_);
                return static_cast<WorldSlotOf<T>*>(AddWorldSlot(key_, std::move(slot)))->value;
            } else {
                auto slot = std::make_unique<WorldSlotOf<T>>();
                return static_cast<WorldSlotOf<T>*>(AddWorldSlot(key_, std::move(slot)))->value;
            }
        }
    }
    T& ThreadValue() const {
        // Each thread's start-up value begins as the declared one.
        if (WorldSlot* s = FindThreadSlot(key_)) return static_cast<WorldSlotOf<T>*>(s)->value;
        auto slot = std::make_unique<WorldSlotOf<T>>(initial_);
        return static_cast<WorldSlotOf<T>*>(AddThreadSlot(key_, std::move(slot)))->value;
    }

    std::size_t key_;
    T initial_;
};

}  // namespace detail

template <class T> using WorldLocal = detail::WorldLocalBase<T, false>;
template <class T> using WorldSetting = detail::WorldLocalBase<T, true>;

}  // namespace engine
