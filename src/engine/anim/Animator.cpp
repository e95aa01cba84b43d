/*
 * Plays a controller's states on an object. Evaluate is the pass made each frame: it advances the
 * state time, poses the object through SampleCurrent, fires the events passed over and takes at
 * most one transition. States are entered through EnterState, which bumps generation_, and that is
 * how a pass notices that an event handler switched state under it. Parameters live as floats in
 * params_, in the controller's order, and rest values captured before the first pose let
 * WriteDefaults undo what an earlier clip left behind.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/AnimatorControllerLibrary.h"
#include "engine/anim/AnimatorSystem.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/platform/Log.h"

namespace engine {

namespace {

using Kind = AnimationProperties::Kind;

GameObject* ResolveTarget(GameObject& root, const std::string& path) {
    if (path.empty()) return &root;
    Transform* t = root.transform().Find(path);
    return t ? &t->gameObject() : nullptr;
}

Vec3 ReadVector(const Transform& tf, Kind kind) {
    switch (kind) {
        case Kind::Position: return tf.localPosition();
        case Kind::Euler: return tf.localEulerAngles();
        default: return tf.localScale();
    }
}

void WriteVector(Transform& tf, Kind kind, const Vec3& v) {
    switch (kind) {
        case Kind::Position: tf.SetLocalPosition(v); break;
        case Kind::Euler: tf.SetLocalEulerAngles(v); break;
        default: tf.SetLocalScale(v); break;
    }
}

bool IsTransformKind(Kind k) { return k == Kind::Position || k == Kind::Euler || k == Kind::Scale; }

// Axes of a transform property a clip animates on one target, as bits; for other kinds 1 or 0.
int AnimatedMask(const AnimationClip* clip, const std::string& path, Kind kind, const std::string& property) {
    if (!clip) return 0;
    int mask = 0;
    for (const AnimationTrack& t : clip->tracks()) {
        if (t.path != path || t.binding.kind != kind) continue;
        // A clip with only a y curve gives 2; x and z together give 1 | 4 = 5.
        if (IsTransformKind(kind)) mask |= 1 << t.binding.axis;
        else if (kind == Kind::Active || t.property == property) mask = 1;
    }
    return mask;
}

constexpr int kMaxEventPasses = 1000;  // bounds a frame that jumps over a great many loops

}  // namespace

void Animator::Reflect(TypeBuilder<Animator>& t) {
    t.Field("controller", &Animator::controller)
        .Field("speed", &Animator::speed)
        .Field("unscaledTime", &Animator::unscaledTime);
}

void Animator::WarnOnce(const std::string& message) {
    if (std::find(warned_.begin(), warned_.end(), message) != warned_.end()) return;
    warned_.push_back(message);
    log::Warning("animator on \"" + gameObject().path() + "\": " + message);
}

void Animator::Bind() {
    // Set before loading, so a controller that fails to load is not tried again by every accessor
    // call. OnEnable calls Bind directly and does retry.
    bound_ = true;
    // A controller already held is kept, so changing the `controller` name after a successful load
    // has no effect here.
    if (!ctrl_ && !controller.empty()) {
        std::string error;
        ctrl_ = AnimatorControllerLibrary::Get().Load(controller, error);
        if (!ctrl_) WarnOnce(error);
    }
    // Only the run state is reset. rest_ stays, otherwise an animator enabled again in mid-pose
    // would take that pose for its rest values.
    params_.clear();
    state_ = -1;
    stateTime_ = 0.0;
    if (!ctrl_) return;
    for (const AnimatorParameter& p : ctrl_->parameters()) params_.push_back(p.defaultValue);
    if (ctrl_->defaultState() >= 0) EnterState(ctrl_->defaultState());
}

bool Animator::EnsureBound() {
    if (!bound_) Bind();
    return ctrl_ != nullptr;
}

// Rest values belong to the properties the old controller's clips drive, so they are dropped and
// captured again on the next pass. Passing null falls back to the controller named in
// `controller`, if there is one.
void Animator::SetController(const AnimatorController* c) {
    ctrl_ = c;
    rest_.clear();
    restCaptured_ = false;
    Bind();
}

const AnimatorController* Animator::runtimeController() {
    EnsureBound();
    return ctrl_;
}

void Animator::EnterState(int state) {
    state_ = state;
    stateTime_ = 0.0;
    // Counts a re-entry into the same state too, so a pass in progress can tell that its time
    // range no longer applies.
    ++generation_;
    pendingDefaults_ = true;
}

// Index of a parameter of exactly this type, or -1 after a warning; setters then do nothing and
// getters return zero or false. Binding here lets callers set parameters before the first pass,
// but enabling the animator binds again and puts them back to their defaults.
int Animator::Param(std::string_view name, AnimatorParameterType type, const char* what) {
    if (!EnsureBound()) {
        WarnOnce("no controller, so no " + std::string(what) + " \"" + std::string(name) + "\"");
        return -1;
    }
    const int p = ctrl_->FindParameter(name);
    if (p < 0 || ctrl_->parameters()[std::size_t(p)].type != type) {
        WarnOnce("controller \"" + ctrl_->name() + "\" has no " + what + " \"" + std::string(name) + "\"");
        return -1;
    }
    return p;
}

void Animator::SetTrigger(std::string_view name) {
    if (int p = Param(name, AnimatorParameterType::Trigger, "trigger"); p >= 0) params_[std::size_t(p)] = 1.f;
}
void Animator::ResetTrigger(std::string_view name) {
    if (int p = Param(name, AnimatorParameterType::Trigger, "trigger"); p >= 0) params_[std::size_t(p)] = 0.f;
}
bool Animator::GetTrigger(std::string_view name) {
    const int p = Param(name, AnimatorParameterType::Trigger, "trigger");
    return p >= 0 && params_[std::size_t(p)] != 0.f;
}
void Animator::SetBool(std::string_view name, bool value) {
    if (int p = Param(name, AnimatorParameterType::Bool, "bool"); p >= 0) params_[std::size_t(p)] = value ? 1.f : 0.f;
}
bool Animator::GetBool(std::string_view name) {
    const int p = Param(name, AnimatorParameterType::Bool, "bool");
    return p >= 0 && params_[std::size_t(p)] != 0.f;
}
void Animator::SetFloat(std::string_view name, float value) {
    if (int p = Param(name, AnimatorParameterType::Float, "float"); p >= 0) params_[std::size_t(p)] = value;
}
float Animator::GetFloat(std::string_view name) {
    const int p = Param(name, AnimatorParameterType::Float, "float");
    return p >= 0 ? params_[std::size_t(p)] : 0.f;
}
void Animator::SetInteger(std::string_view name, int value) {
    // Ints share the float storage, so they are exact only up to 16777216 in size.
    if (int p = Param(name, AnimatorParameterType::Int, "int"); p >= 0) params_[std::size_t(p)] = float(value);
}
int Animator::GetInteger(std::string_view name) {
    const int p = Param(name, AnimatorParameterType::Int, "int");
    return p >= 0 ? int(std::lround(params_[std::size_t(p)])) : 0;
}

void Animator::Play(std::string_view stateName, float normalizedTime) {
    if (!EnsureBound()) {
        WarnOnce("no controller to play \"" + std::string(stateName) + "\" with");
        return;
    }
    const int s = ctrl_->FindState(stateName);
    if (s < 0) {
        WarnOnce("controller \"" + ctrl_->name() + "\" has no state \"" + std::string(stateName) + "\"");
        return;
    }
    EnterState(s);
    const AnimationClip* clip = ctrl_->states()[std::size_t(s)].clip;
    // Must follow EnterState, which zeroes the time. A normalised 0.5 of a 2 s clip starts at 1 s,
    // and negative values start at 0. Events before the starting point are not fired.
    stateTime_ = clip ? double(std::max(0.f, normalizedTime)) * clip->length() : 0.0;
}

const std::string& Animator::currentStateName() {
    static const std::string none;
    if (!EnsureBound() || state_ < 0) return none;
    return ctrl_->states()[std::size_t(state_)].name;
}

bool Animator::IsInState(std::string_view stateName) { return currentStateName() == stateName; }

float Animator::normalizedTime() {
    if (!EnsureBound() || state_ < 0) return 0.f;
    const AnimationClip* clip = ctrl_->states()[std::size_t(state_)].clip;
    if (!clip || clip->length() <= 0.f) return 1.f;
    return float(stateTime_ / clip->length());
}

// Records each property that some state's clip drives, once however many clips drive it. It must
// run before the first pose is written, or it would record animated values. Where the target or
// the getter is missing, `known` stays false and WriteDefaults leaves the property alone.
void Animator::CaptureRest() {
    restCaptured_ = true;
    rest_.clear();
    for (const AnimatorState& s : ctrl_->states()) {
        if (!s.clip) continue;
        for (const AnimationTrack& t : s.clip->tracks()) {
            const Kind kind = t.binding.kind;
            const bool custom = kind == Kind::Custom;
            const bool seen = std::any_of(rest_.begin(), rest_.end(), [&](const Rest& r) {
                return r.path == t.path && r.kind == kind && (!custom || r.property == t.property);
            });
            if (seen) continue;
            Rest r;
            r.path = t.path;
            r.kind = kind;
            if (custom) r.property = t.property;
            if (GameObject* o = ResolveTarget(gameObject(), t.path)) {
                if (IsTransformKind(kind)) {
                    r.vector = ReadVector(o->transform(), kind);
                    r.known = true;
                } else if (kind == Kind::Active) {
                    r.value = o->activeSelf() ? 1.f : 0.f;
                    r.known = true;
                } else if (auto* get = AnimationProperties::FindGetter(t.property)) {
                    r.value = (*get)(*o);
                    r.known = true;
                }
            }
            rest_.push_back(std::move(r));
        }
    }
}

void Animator::WriteDefaults() {
    pendingDefaults_ = false;
    const AnimationClip* clip = state_ >= 0 ? ctrl_->states()[std::size_t(state_)].clip : nullptr;
    for (const Rest& r : rest_) {
        if (!r.known) continue;
        const int animated = AnimatedMask(clip, r.path, r.kind, r.property);
        if (IsTransformKind(r.kind)) {
            if (animated == 7) continue;
            GameObject* o = ResolveTarget(gameObject(), r.path);
            if (!o) continue;
            Vec3 v = r.vector;
            // The setter takes a whole vector, so axes the clip drives are filled with their
            // current values. With a y-only clip the mask is 2: x and z return to rest and y is
            // written back unchanged.
            if (animated) {
                const Vec3 current = ReadVector(o->transform(), r.kind);
                for (int a = 0; a < 3; ++a)
                    if (animated & (1 << a)) v[a] = current[a];
            }
            WriteVector(o->transform(), r.kind, v);
        } else if (!animated) {
            GameObject* o = ResolveTarget(gameObject(), r.path);
            if (!o) continue;
            if (r.kind == Kind::Active) o->SetActive(r.value >= 0.5f);
            else if (auto* set = AnimationProperties::FindSetter(r.property)) (*set)(*o, r.value);
        }
    }
}

void Animator::SampleCurrent() {
    if (state_ < 0) return;
    const AnimatorState& s = ctrl_->states()[std::size_t(state_)];
    if (!s.clip) return;
    const double length = s.clip->length();
    double local = stateTime_;
    // A looping 0.5 s clip at 1.3 s is sampled at 0.3 s. Without looping, the clamp below holds
    // the last pose.
    if (s.loop && length > 0.0) local = std::fmod(stateTime_, length);
    s.clip->Sample(gameObject(), float(std::min(local, length)));
}

bool Animator::SendEvent(const std::string& function) {
    bool received = false;
    GameObject& o = gameObject();
    // The list is read again by index each turn, since a called method may change it. Delivery
    // stops once one of them switches this animator off.
    for (std::size_t i = 0; i < o.components().size(); ++i) {
        Component& c = *o.components()[i];
        if (&c == this || !c.enabled() || !c.type().FindMethod(function)) continue;
        c.SendMessage(function);
        received = true;
        if (!isActiveAndEnabled()) break;
    }
    return received;
}

// Fires the events between two state times, given in seconds since the state's start without
// wrapping. The range is half-open: an event exactly at `to` waits for the next call, which starts
// there, so it is not fired twice. The end of a clip is the exception, as reaching it closes the
// pass and fires the events there at once.
void Animator::FireEvents(double from, double to, unsigned generation) {
    const AnimatorState& s = ctrl_->states()[std::size_t(state_)];
    if (!s.clip || s.clip->events().empty() || to <= from) return;
    const auto& events = s.clip->events();
    const double length = s.clip->length();
    // Fires the events of one pass with times in [lo, hi), or [lo, hi] when the pass closes.
    auto firePass = [&](double lo, double hi, bool closes) {
        for (const AnimationEvent& e : events) {
            if (e.time < lo || e.time > hi || (!closes && e.time >= hi)) continue;
            if (!SendEvent(e.function))
                if (std::find(warned_.begin(), warned_.end(), "event:" + e.function) == warned_.end()) {
                    warned_.push_back("event:" + e.function);
                    log::Debug("animation event \"" + e.function + "\" of \"" + s.clip->name() +
                               "\" has no receiver on \"" + gameObject().path() + "\"");
                }
            // A handler changed the state or switched the animator off, so the remaining events
            // belong to a playback that has ended.
            if (!isActiveAndEnabled() || generation != generation_) return false;
        }
        return true;
    };
    if (!s.loop || length <= 0.0) {
        // Time keeps growing past the end of the clip; this stops events at the end from firing
        // again every frame.
        if (from >= length) return;
        firePass(from, std::min(to, length), to >= length);
        return;
    }
    // For a 2 s clip going from 1.5 to 6.5, the first pass is 0 and the last is 3: events fire for
    // 1.5 to 2 with the end included, then for two full passes, then for 0 to 0.5.
    const double firstPass = std::floor(from / length);
    const double lastPass = std::floor(to / length);
    if (firstPass == lastPass) {
        firePass(from - firstPass * length, to - firstPass * length, false);
        return;
    }
    if (!firePass(from - firstPass * length, length, true)) return;
    // The cap is applied before the cast, so a huge jump cannot overflow the int. Full passes
    // beyond the cap lose their events.
    const int fullPasses = int(std::min(lastPass - firstPass - 1.0, double(kMaxEventPasses)));
    for (int k = 0; k < fullPasses; ++k)
        if (!firePass(0.0, length, true)) return;
    firePass(0.0, to - lastPass * length, false);
}

bool Animator::ConditionHolds(const AnimatorCondition& c) const {
    const float v = params_[std::size_t(c.parameter)];
    switch (c.mode) {
        case AnimatorConditionMode::If: return v != 0.f;
        case AnimatorConditionMode::IfNot: return v == 0.f;
        case AnimatorConditionMode::Greater: return v > c.threshold;
        case AnimatorConditionMode::Less: return v < c.threshold;
        case AnimatorConditionMode::Equals: return std::lround(v) == std::lround(c.threshold);
        case AnimatorConditionMode::NotEqual: return std::lround(v) != std::lround(c.threshold);
    }
    return false;
}

// Index of the first transition that may be taken, or -1. Any-state transitions (from -1) are
// tried in a first round and so win over those of the current state; within a round, list order
// decides.
int Animator::PickTransition() const {
    const auto& transitions = ctrl_->transitions();
    const AnimationClip* clip = ctrl_->states()[std::size_t(state_)].clip;
    // Not wrapped, so an exit time of 1.5 on a looping clip waits for one and a half loops. A
    // state without a clip counts as 1, which meets an exit time of up to 1 at once.
    const double normalized = clip && clip->length() > 0.f ? stateTime_ / clip->length() : 1.0;
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t i = 0; i < transitions.size(); ++i) {
            const AnimatorTransition& t = transitions[i];
            if (pass == 0 ? t.from != -1 : t.from != state_) continue;
            if (t.from == -1 && t.to == state_ && !t.canTransitionToSelf) continue;
            if (t.exitTime && normalized < double(*t.exitTime)) continue;
            if (std::all_of(t.conditions.begin(), t.conditions.end(),
                            [&](const AnimatorCondition& c) { return ConditionHolds(c); }))
                return int(i);
        }
    }
    return -1;
}

void Animator::Evaluate(float dt) {
    if (!EnsureBound() || state_ < 0) return;
    if (!restCaptured_) CaptureRest();
    if (pendingDefaults_) WriteDefaults();
    const AnimatorState& s = ctrl_->states()[std::size_t(state_)];
    // A negative factor counts as 0, so time never runs backwards. With a zero step the pose is
    // still written and transitions are still checked.
    const double step = double(std::max(0.f, dt)) * std::max(0.f, speed) * std::max(0.f, s.speed);
    const double from = stateTime_;
    stateTime_ += step;
    const unsigned generation = generation_;
    SampleCurrent();
    if (!isActiveAndEnabled()) return;  // an "active" curve may switch the object off
    FireEvents(from, stateTime_, generation);
    if (!isActiveAndEnabled()) return;
    // If a handler already changed the state, no transition is looked for and the new state is
    // only posed below.
    if (generation == generation_) {
        const int t = PickTransition();
        if (t < 0) return;
        const AnimatorTransition& tr = ctrl_->transitions()[std::size_t(t)];
        for (const AnimatorCondition& c : tr.conditions)
            if (ctrl_->parameters()[std::size_t(c.parameter)].type == AnimatorParameterType::Trigger)
                params_[std::size_t(c.parameter)] = 0.f;
        // The new state starts at 0 s; time the step ran past the exit point is not carried over.
        EnterState(tr.to);
    }
    // A new state (by transition, or by Play from an event) shows its first pose this frame.
    WriteDefaults();
    SampleCurrent();
}

void Animator::OnEnable() {
    AnimatorSystem::Of(gameObject().scene().world()).Add(*this);
    Bind();
}

void Animator::OnDisable() {
    if (auto* s = gameObject().scene().world().GetSubsystem<AnimatorSystem>()) s->Remove(*this);
}

}  // namespace engine
