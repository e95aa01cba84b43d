#pragma once
// The world's HTTP client and real-time delayed calls, advanced once a frame in the late-systems
// phase (after LateUpdate): completions and due calls run there, on the main thread, and a
// frame never waits for the network.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/World.h"
#include "engine/net/HttpClient.h"

namespace engine::net {

class NetSystem : public Subsystem {
public:
    explicit NetSystem(World& world);

    // The system of `world`, added if it has none yet.
    static NetSystem& Of(World& world);
    static NetSystem* Find(World& world);

    HttpClient& http() { return http_; }

    // Calls `fn` once `realSeconds` of real (unscaled) time have passed: at the earliest in the
    // late phase of the next frame whose updates begin after this call (a call from Update waits
    // for the next frame). A paused game clock does not hold it back.
    using CallId = std::uint64_t;
    CallId CallAfter(double realSeconds, std::function<void()> fn);
    void CancelCall(CallId id);
    int pendingCalls() const { return int(calls_.size()); }

    void OnPreUpdate() override;
    void OnPostLateUpdate() override;
    int order() const override { return 100; }

private:
    struct Call {
        CallId id;
        double due;
        bool eligible;  // made before this frame's updates began
        std::function<void()> fn;
    };
    World* world_;
    HttpClient http_;
    std::vector<Call> calls_;
    std::vector<Call> dueNow_;
    CallId nextCall_ = 1;
};

}  // namespace engine::net
