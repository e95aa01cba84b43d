#pragma once
// Tweens: values animated over time with eases, delays, loops, callbacks and sequences, in the
// manner every game developer knows from the mainstream tweening libraries.
//
//   engine::DOMove(tf, target, 0.5f).SetEase(engine::Ease::Linear).OnComplete([this] { ... });
//
// Tweens are updated once per frame after Update (World phase OnPostUpdate), on scaled time
// unless SetUpdate(true). A killed tween never runs its callbacks again. Tween objects are
// pooled: a steady frame allocates nothing.
//
// Playback rules:
//  - A tween that names no ease uses Ease::OutQuad; a sequence's own timeline is linear.
//  - A tween made before the frame's tween pass (in Update, say) moves by that frame's delta
//    in the same frame; one made during the pass (in a callback) first moves in the next frame.
//  - Start values are read when the tween starts, on its first update after the delay, right
//    after OnStart runs (so OnStart may place the target where the tween should start from).
//    From() instead reads the current value at once, makes it the end and jumps to the start.
//  - Duration 0 completes on the first update. A clock at time scale 0 freezes scaled tweens.
//  - Loops: Restart jumps back, Yoyo plays the previous loop backward (ease included),
//    Incremental adds one change per loop. OnStepComplete after every loop, OnComplete after
//    the last; then the tween is gone unless SetAutoKill(false).
//  - Kill(false) stops where it is with no callbacks; Kill(true) jumps to the end value
//    (an endless tween: the end of its current forward loop) and runs OnComplete once.
//    OnKill runs whenever the tween goes (killed or finished), except when its target died
//    or when it goes with its sequence.
//  - A tween whose transform, object or component target is destroyed is killed silently.
//  - Once appended to a sequence a tween belongs to it: its delay becomes its offset, endless
//    loops play once, and Kill/Pause/Play on it (or DOKill of its target) leave it alone.
//    A sequence cannot take new entries once it has started.
#include <cstdint>
#include <functional>

#include "engine/core/Math.h"

namespace engine {

class Transform;

enum class Ease {
    Linear, InSine, OutSine, InOutSine, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart, InExpo, OutExpo, InOutExpo, InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack, InElastic, OutElastic, InOutElastic, InBounce, OutBounce, InOutBounce
};
float Evaluate(Ease ease, float t);  // t in 0..1

enum class LoopType { Restart, Yoyo, Incremental };

// A weak handle to a pooled tween or sequence. Queries, Kill, Complete and the playback calls
// are no-ops on a dead handle (a tween may end at any frame); configuring one (Set..., On...,
// From, a sequence's Append... or appending a dead tween) is the caller's fault: stopped with a
// message in debug builds, a no-op in release builds.
class Tween {
public:
    Tween() = default;
    bool IsActive() const;    // alive (not killed, not completed-and-gone)
    bool IsPlaying() const;
    bool IsComplete() const;
    explicit operator bool() const { return IsActive(); }

    Tween& SetEase(Ease ease);
    Tween& SetDelay(float seconds);
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);  // -1: endless
    Tween& SetUpdate(bool unscaledTime);
    Tween& SetRelative(bool relative = true);   // end value is an offset from the start value
    Tween& SetAutoKill(bool autoKill);          // false: stays alive at its end for Restart()
    Tween& SetTarget(const void* target);       // for Kill(target)
    Tween& From();                               // play from the end value to the current one
    Tween& OnStart(std::function<void()> fn);
    Tween& OnUpdate(std::function<void()> fn);
    Tween& OnStepComplete(std::function<void()> fn);
    Tween& OnComplete(std::function<void()> fn);
    Tween& OnKill(std::function<void()> fn);

    void Kill(bool complete = false);  // complete: jump to the end and run OnComplete first
    void Complete();
    void Pause();
    void Play();
    void Restart();
    void Goto(float seconds, bool andPlay = false);
    float Elapsed() const;   // seconds into the current loop, delay excluded
    float Duration() const;  // one loop, delay excluded
    int CompletedLoops() const;

    std::uint64_t id() const { return id_; }
    bool operator==(const Tween&) const = default;

protected:
    friend class TweenManager;
    explicit Tween(std::uint64_t id) : id_(id) {}
    std::uint64_t id_ = 0;
};

// A timeline of tweens, intervals and callbacks, itself a tween.
class Sequence : public Tween {
public:
    Sequence() = default;
    Sequence& Append(Tween t);
    Sequence& Join(Tween t);           // starts with the previously appended one
    Sequence& Insert(float atSeconds, Tween t);
    Sequence& AppendInterval(float seconds);
    Sequence& PrependInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> fn);
    Sequence& InsertCallback(float atSeconds, std::function<void()> fn);
private:
    friend class TweenManager;
    explicit Sequence(std::uint64_t id) : Tween(id) {}
};

Sequence DOSequence();

// Generic tweens over a getter and a setter; `target` groups tweens for Kill(target).
Tween DOTo(std::function<float()> get, std::function<void(float)> set, float end, float duration,
           const void* target = nullptr);
Tween DOTo(std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 end, float duration,
           const void* target = nullptr);
Tween DOTo(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end, float duration,
           const void* target = nullptr);
Tween DOTo(std::function<Vec4()> get, std::function<void(Vec4)> set, Vec4 end, float duration,
           const void* target = nullptr);
// A tween that only waits (used for delays and for OnComplete-timers).
Tween DOVirtualDelay(float seconds, std::function<void()> onComplete);

// Transform shortcuts (the transform is the target).
Tween DOMove(Transform& t, Vec3 end, float duration);
Tween DOMoveX(Transform& t, float end, float duration);
Tween DOMoveY(Transform& t, float end, float duration);
Tween DOMoveZ(Transform& t, float end, float duration);
Tween DOLocalMove(Transform& t, Vec3 end, float duration);
Tween DOLocalMoveX(Transform& t, float end, float duration);
Tween DOLocalMoveY(Transform& t, float end, float duration);
Tween DOLocalMoveZ(Transform& t, float end, float duration);
Tween DOScale(Transform& t, Vec3 end, float duration);
Tween DOScale(Transform& t, float end, float duration);
Tween DOScaleX(Transform& t, float end, float duration);
Tween DOScaleY(Transform& t, float end, float duration);
Tween DOScaleZ(Transform& t, float end, float duration);
Tween DORotate(Transform& t, Vec3 endEuler, float duration);       // world, shortest path
Tween DOLocalRotate(Transform& t, Vec3 endEuler, float duration);  // local, shortest path
Tween DOLocalRotateQuaternion(Transform& t, Quat end, float duration);
Tween DOLookAt(Transform& t, Vec3 worldPoint, float duration, Vec3 up = kVecUp);
Tween DOShakePosition(Transform& t, float duration, Vec3 strength, int vibrato = 10,
                      float randomness = 90.f);
Tween DOPunchScale(Transform& t, Vec3 punch, float duration, int vibrato = 10, float elasticity = 1.f);

// Kills every tween whose target is `target`; returns how many.
int DOKill(const void* target, bool complete = false);
int DOKill(Transform& t, bool complete = false);
int DOComplete(const void* target);
bool DOIsTweening(const void* target);
int DOKillAll(bool complete = false);
int DOActiveCount();

}  // namespace engine
