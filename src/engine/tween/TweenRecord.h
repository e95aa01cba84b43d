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

    // Fields read on every update come first, so one update touches few cache lines.
    std::uint32_t generation = 1;
    std::uint32_t parent = kNone;  // owning sequence once appended
    bool inUse = false;
    bool isSequence = false;
    bool playing = true;
    bool started = false;       // OnStart ran and start values are known
    bool startCaptured = false; // From() fixed the start value already
    bool complete = false;
    bool relative = false;
    bool unscaled = false;
    bool autoKill = true;
    Ease ease = Ease::OutQuad;
    LoopType loopType = LoopType::Restart;
    TweenProp prop = TweenProp::None;
    std::uint8_t components = 0;
    std::uint8_t axis = 0;
    int loops = 1;             // -1: endless
    int completedLoops = 0;
    float delay = 0.f;
    double duration = 0.0;     // one loop (a sequence: its timeline)
    double elapsed = 0.0;      // root tweens: seconds since creation, delay included
    double position = 0.0;     // seconds into the current loop
    Transform* transform = nullptr;

    // Values: start, change = end - start, end (as given, then absolute), and per-kind extras
    // (look-at point and up; shake strength, vibrato, randomness, seed; punch, vibrato, elasticity).
    float from[4]{};
    float change[4]{};
    std::function<void()> onUpdate, onStepComplete, onComplete, onStart, onKill;
    float to[4]{};
    float aux[8]{};

    // Target: what Kill(target) matches, and the object whose destruction ends the tween.
    const void* target = nullptr;
    GameObject* owner = nullptr;
    // Membership in the per-target lists (slot 0: target, slot 1: owner); a node is
    // index * 2 + slot.
    const void* linkKey[2]{};
    std::uint32_t linkNext[2]{kNone, kNone};
    std::uint32_t linkPrev[2]{kNone, kNone};

    CustomAccess custom;

    // Sequences: items sorted by start time.
    std::vector<SequenceItem> items;
    double lastInsert = 0.0;
};

}  // namespace engine
