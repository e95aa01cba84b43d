#pragma once
// A widget's event (a button's onClick, a slider's onValueChanged): calls wired in the scene
// file run first, in their order, then listeners added from code, in theirs.
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

#include "engine/ui/PersistentCall.h"

namespace engine {

template <class... Args> class UiEvent {
public:
    using Listener = std::function<void(Args...)>;

    // Returns an id for RemoveListener.
    int AddListener(Listener fn) {
        listeners_.push_back({++lastId_, std::move(fn)});
        return lastId_;
    }
    void RemoveListener(int id) {
        for (std::size_t i = 0; i < listeners_.size(); ++i)
            if (listeners_[i].first == id) { listeners_.erase(listeners_.begin() + std::ptrdiff_t(i)); return; }
    }
    // Removes the listeners added from code; the calls wired in the scene stay.
    void RemoveAllListeners() { listeners_.clear(); }
    int listenerCount() const { return int(listeners_.size()); }

    // Scene-wired calls take no argument; code listeners get the event's arguments. A listener
    // may add or remove listeners: this invocation runs the ones present when it began.
    void Invoke(Args... args) {
        for (const PersistentCall& c : persistentCalls) c.Invoke();
        if (listeners_.empty()) return;
        auto snapshot = listeners_;
        for (auto& [id, fn] : snapshot)
            if (fn) fn(args...);
    }

    std::vector<PersistentCall> persistentCalls;

private:
    std::vector<std::pair<int, Listener>> listeners_;
    int lastId_ = 0;
};

template <class... Args> struct FieldCodec<UiEvent<Args...>> {
    static Json Save(const UiEvent<Args...>& e) { return FieldCodec<std::vector<PersistentCall>>::Save(e.persistentCalls); }
    static void Load(const Json& j, UiEvent<Args...>& e, LoadContext& ctx) {
        FieldCodec<std::vector<PersistentCall>>::Load(j, e.persistentCalls, ctx);
    }
};

}  // namespace engine
