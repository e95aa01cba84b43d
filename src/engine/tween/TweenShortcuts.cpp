// The free functions of Tween.h: generic tweens, transform shortcuts and target-wide control.
#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenRecord.h"

namespace engine {

namespace {

// Looks the manager up on each call instead of caching it, so a tween always goes to whatever
// `world()` returns at that moment. Since Of() adds a missing manager, even a mere query such as
// DOActiveCount() can create one.
TweenManager& Manager() { return TweenManager::Of(world()); }

// Common start of the non-sequence tweens: makes the record, hands its id back through `id` and
// returns the record so the caller can fill in the rest. A negative duration becomes 0, so -2 is
// stored as 0.
TweenRecord& Fresh(TweenManager& m, std::uint64_t& id, TweenProp prop, int components, float duration) {
    id = m.Create(false);
    TweenRecord& r = *m.Resolve(id);
    r.prop = prop;
    r.components = std::uint8_t(components);
    r.duration = std::max(0.f, duration);
    return r;
}

// Transform tweens name the transform as target and remember its object, so that destroying the
// object ends them.
Tween OnTransform(TweenProp prop, Transform& t, const float* end, int components, float duration,
                  int axis = 0) {
    // Only the end value is stored here; the start is not read, and the record still has `started`
    // false. `end` may be null when `components` is 0, because the copy below then touches
    // nothing; the look-at, shake and punch shortcuts rely on that.
    TweenManager& m = Manager();
    std::uint64_t id;
    TweenRecord& r = Fresh(m, id, prop, components, duration);
    r.transform = &t;
    m.SetTargets(id, &t, &t.gameObject());
    r.axis = std::uint8_t(axis);
    std::copy(end, end + components, r.to);
    return TweenManager::MakeHandle(id);
}

// Flattens the vector into the float array that the general overload copies; `axis` stays at its
// default 0.
Tween OnTransform(TweenProp prop, Transform& t, const Vec3& end, float duration) {
    const float v[3]{end.x, end.y, end.z};
    return OnTransform(prop, t, v, 3, duration);
}

// T selects which alternative of the record's variant holds the accessors, so `components` must
// equal the number of floats in T and `end` must point to at least that many.
template <class T>
Tween Custom(std::function<T()> get, std::function<void(T)> set, const float* end, int components,
             float duration, const void* target) {
    TweenManager& m = Manager();
    std::uint64_t id;
    TweenRecord& r = Fresh(m, id, TweenProp::Custom, components, duration);
    // Access is an aggregate without a constructor, so a temporary is built with braces and moved
    // into the variant.
    r.custom.template emplace<TweenRecord::Access<T>>(
        TweenRecord::Access<T>{std::move(get), std::move(set)});
    // No owning object is known for a custom value, so `target` is the only key by which this
    // tween can be found.
    m.SetTargets(id, target, nullptr);
    std::copy(end, end + components, r.to);
    return TweenManager::MakeHandle(id);
}

}  // namespace

Sequence DOSequence() { return TweenManager::MakeSequenceHandle(Manager().Create(true)); }

Tween DOTo(std::function<float()> get, std::function<void(float)> set, float end, float duration,
           const void* target) {
    return Custom<float>(std::move(get), std::move(set), &end, 1, duration, target);
}
// `end` is a by-value parameter, so the pointer to its first component is valid only during this
// call; Custom copies the floats into the record before returning. The vector forms need their
// components to lie next to each other in memory.
Tween DOTo(std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 end, float duration,
           const void* target) {
    return Custom<Vec2>(std::move(get), std::move(set), &end[0], 2, duration, target);
}
Tween DOTo(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end, float duration,
           const void* target) {
    return Custom<Vec3>(std::move(get), std::move(set), &end[0], 3, duration, target);
}
Tween DOTo(std::function<Vec4()> get, std::function<void(Vec4)> set, Vec4 end, float duration,
           const void* target) {
    return Custom<Vec4>(std::move(get), std::move(set), &end[0], 4, duration, target);
}

// A wait is a tween with no property and zero components, whose duration is the delay. It gets no
// target, so DOKill(target) cannot match it and the returned handle is the way to stop it singly.
Tween DOVirtualDelay(float seconds, std::function<void()> onComplete) {
    TweenManager& m = Manager();
    std::uint64_t id;
    TweenRecord& r = Fresh(m, id, TweenProp::None, 0, seconds);
    r.onComplete = std::move(onComplete);
    return TweenManager::MakeHandle(id);
}

Tween DOMove(Transform& t, Vec3 end, float duration) { return OnTransform(TweenProp::Position, t, end, duration); }
// Axis forms pass one float plus an axis index, 0 to 2 for x to z. The value lands in `to[0]`
// whatever the axis: DOMoveZ(t, 5, 1) stores to[0] = 5 and axis = 2.
Tween DOMoveX(Transform& t, float end, float duration) { return OnTransform(TweenProp::PositionAxis, t, &end, 1, duration, 0); }
Tween DOMoveY(Transform& t, float end, float duration) { return OnTransform(TweenProp::PositionAxis, t, &end, 1, duration, 1); }
Tween DOMoveZ(Transform& t, float end, float duration) { return OnTransform(TweenProp::PositionAxis, t, &end, 1, duration, 2); }

Tween DOLocalMove(Transform& t, Vec3 end, float duration) {
    return OnTransform(TweenProp::LocalPosition, t, end, duration);
}
Tween DOLocalMoveX(Transform& t, float end, float duration) {
    return OnTransform(TweenProp::LocalPositionAxis, t, &end, 1, duration, 0);
}
Tween DOLocalMoveY(Transform& t, float end, float duration) {
    return OnTransform(TweenProp::LocalPositionAxis, t, &end, 1, duration, 1);
}
Tween DOLocalMoveZ(Transform& t, float end, float duration) {
    return OnTransform(TweenProp::LocalPositionAxis, t, &end, 1, duration, 2);
}

Tween DOScale(Transform& t, Vec3 end, float duration) { return OnTransform(TweenProp::Scale, t, end, duration); }
Tween DOScale(Transform& t, float end, float duration) { return OnTransform(TweenProp::Scale, t, Vec3(end), duration); }
Tween DOScaleX(Transform& t, float end, float duration) { return OnTransform(TweenProp::ScaleAxis, t, &end, 1, duration, 0); }
Tween DOScaleY(Transform& t, float end, float duration) { return OnTransform(TweenProp::ScaleAxis, t, &end, 1, duration, 1); }
Tween DOScaleZ(Transform& t, float end, float duration) { return OnTransform(TweenProp::ScaleAxis, t, &end, 1, duration, 2); }

Tween DORotate(Transform& t, Vec3 endEuler, float duration) {
    return OnTransform(TweenProp::Rotation, t, endEuler, duration);
}
Tween DOLocalRotate(Transform& t, Vec3 endEuler, float duration) {
    return OnTransform(TweenProp::LocalRotation, t, endEuler, duration);
}
// The components are stored in the order w, x, y, z, and code that reads `to` for this property
// has to use the same order.
Tween DOLocalRotateQuaternion(Transform& t, Quat end, float duration) {
    const float v[4]{end.w, end.x, end.y, end.z};
    return OnTransform(TweenProp::LocalQuat, t, v, 4, duration);
}

// The end rotation depends on where the transform is when the tween starts, so `to` is left empty
// and the inputs go into `aux`: the point in 0 to 2, the up vector in 3 to 5.
Tween DOLookAt(Transform& t, Vec3 worldPoint, float duration, Vec3 up) {
    Tween tw = OnTransform(TweenProp::LookAt, t, nullptr, 0, duration);
    TweenRecord& r = *Manager().Resolve(tw.id());
    // Set only after OnTransform has run with 0, which kept it from copying four floats out of a
    // null `end`.
    r.components = 4;
    const float aux[6]{worldPoint.x, worldPoint.y, worldPoint.z, up.x, up.y, up.z};
    std::copy(aux, aux + 6, r.aux);
    return tw;
}

// Packs the settings into `aux`: strength in 0 to 2, vibrato as a float in 3, randomness in 4.
// Vibrato is raised to at least 1, so 0 or -3 both become 1.
Tween DOShakePosition(Transform& t, float duration, Vec3 strength, int vibrato, float randomness) {
    Tween tw = OnTransform(TweenProp::Shake, t, nullptr, 0, duration);
    TweenRecord& r = *Manager().Resolve(tw.id());
    r.components = 3;
    const float aux[5]{strength.x, strength.y, strength.z, float(std::max(1, vibrato)), randomness};
    std::copy(aux, aux + 5, r.aux);
    return tw;
}

// Uses the same `aux` layout as the shake, with the punch vector first and elasticity in 4.
// Elasticity is limited to 0..1, so 1.5 is stored as 1.
Tween DOPunchScale(Transform& t, Vec3 punch, float duration, int vibrato, float elasticity) {
    Tween tw = OnTransform(TweenProp::Punch, t, nullptr, 0, duration);
    TweenRecord& r = *Manager().Resolve(tw.id());
    r.components = 3;
    const float aux[5]{punch.x, punch.y, punch.z, float(std::max(1, vibrato)), std::clamp(elasticity, 0.f, 1.f)};
    std::copy(aux, aux + 5, r.aux);
    return tw;
}

int DOKill(const void* target, bool complete) { return Manager().KillTarget(target, complete); }
// Matches the transform shortcuts because they register this same address as their target; custom
// tweens given `&t` as target are matched too.
int DOKill(Transform& t, bool complete) { return DOKill(static_cast<const void*>(&t), complete); }
int DOComplete(const void* target) { return Manager().CompleteTarget(target); }
bool DOIsTweening(const void* target) { return Manager().IsTweening(target); }
int DOKillAll(bool complete) { return Manager().KillAll(complete); }
int DOActiveCount() { return Manager().activeCount(); }

}  // namespace engine
