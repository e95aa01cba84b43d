#pragma once
// The pooled state behind one Tween or Sequence handle (internal to the tween module).
#include <cstdint>
#include <functional>
#include <variant>
#include <vector>

#include "engine/tween/Tween.h"

namespace engine {

class GameObject;

// What a tween drives. Transform properties are read and written directly (no std::function),
// custom values go through the caller's getter and setter.
enum class TweenProp : std::uint8_t {
    None,           // a pure wait (delays, sequences)
    Custom,         // getter/setter, 1..4 floats
    Position,       // world position
    PositionAxis,   // one axis of the world position
    LocalPosition,
    LocalPositionAxis,
    Scale,          // local scale
    ScaleAxis,
    Rotation,       // world Euler angles, shortest way per axis
    LocalRotation,  // local Euler angles, shortest way per axis
    LocalQuat,      // local rotation, spherical
    LookAt,         // world rotation toward a point fixed when the tween starts
    Shake,          // local position, decaying random offsets
    Punch           // local scale, decaying oscillation
};

struct SequenceItem {
    double at = 0.0;   // start on the sequence's timeline
    double end = 0.0;  // at + the child's full length (== at for callbacks)
    std::uint32_t child = 0xffffffffu;  // record index, or none for a callback
    std::function<void()> callback;
};

struct TweenRecord {
    static constexpr std::uint32_t kNone = 0xffffffffu;

    template <class T> struct Access {
        std::function<T()> get;
        std::function<void(T)> set;
    };
    using CustomAccess =
        std::variant<std::monostate, Access<float>, Access<Vec2>, Access<Vec3>, Access<Vec4>>;

    // Identity.
    std::uint32_t generation = 1;
    std::uint32_t parent = kNone;  // owning sequence once appended
    bool inUse = false;
    bool isSequence = false;

    // State.
    bool playing = true;
    bool started = false;       // OnStart ran and start values are known
    bool startCaptured = false; // From() fixed the start value already
    bool complete = false;
    bool relative = false;
    bool unscaled = false;
    bool autoKill = true;

    // Timing.
    Ease ease = Ease::OutQuad;
    LoopType loopType = LoopType::Restart;
    int loops = 1;             // -1: endless
    int completedLoops = 0;
    double duration = 0.0;     // one loop (a sequence: its timeline)
    float delay = 0.f;
    double elapsed = 0.0;      // root tweens: seconds since creation, delay included
    double position = 0.0;     // seconds into the current loop

    // Target.
    const void* target = nullptr;
    GameObject* owner = nullptr;
    Transform* transform = nullptr;
    TweenProp prop = TweenProp::None;
    std::uint8_t components = 0;
    std::uint8_t axis = 0;

    // Values: start, end (as given, then absolute), change = end - start, and per-kind extras
    // (look-at point and up; shake strength, vibrato, randomness, seed; punch, vibrato, elasticity).
    float from[4]{};
    float to[4]{};
    float change[4]{};
    float aux[8]{};
    CustomAccess custom;

    std::function<void()> onStart, onUpdate, onStepComplete, onComplete, onKill;

    // Sequences: items sorted by start time.
    std::vector<SequenceItem> items;
    double lastInsert = 0.0;
};

}  // namespace engine
