/*
 * Gives callers handles that hold nothing but an id. Methods look the id up again in the current
 * world's manager, so a handle may outlive its tween. Plain settings are written straight into the
 * record, while target changes, kills and jumps go through the manager, which has lists and
 * callbacks to keep in step. Setters return the handle itself so that calls chain.
 */
#include "engine/tween/Tween.h"

#include <algorithm>

#include "engine/core/Check.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenRecord.h"

namespace engine {

namespace {

// Handles look their manager up without creating one: a dead handle stays a cheap no-op.
TweenManager* Manager() {
    World* w = World::CurrentOrNull();
    return w ? TweenManager::Find(*w) : nullptr;
}

TweenRecord* Record(std::uint64_t id) {
    // A default-made handle has id 0 and stops here, before any world lookup.
    if (id == 0) return nullptr;
    TweenManager* m = Manager();
    return m ? m->Resolve(id) : nullptr;
}

// Setting up a tween that is gone would be lost without a word (an OnComplete that never runs):
// configuring calls need a live tween. Queries, Kill, Complete and the playback calls stay
// no-ops on a dead handle, since a tween may finish at any frame.
TweenRecord* Configured(std::uint64_t id) {
    TweenRecord* r = Record(id);
    STEPBACK_ASSERT(r, "a tween is configured only while it is alive (this handle's tween was killed or has finished)");
    return r;
}

}  // namespace

bool Tween::IsActive() const { return Record(id_) != nullptr; }

bool Tween::IsPlaying() const {
    const TweenRecord* r = Record(id_);
    return r && r->playing && !r->complete;
}

bool Tween::IsComplete() const {
    const TweenRecord* r = Record(id_);
    return r && r->complete;
}

Tween& Tween::SetEase(Ease ease) {
    if (TweenRecord* r = Configured(id_)) r->ease = ease;
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    TweenRecord* r = Configured(id_);
    // Inside a sequence the delay has already become the child's place on the timeline, so setting
    // it afterwards could not move the child.
    if (r && !r->started && r->parent == TweenRecord::kNone) r->delay = std::max(0.f, seconds);
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
    TweenRecord* r = Configured(id_);
    if (!r || r->started || r->parent != TweenRecord::kNone) return *this;
    // Any negative count means endless and 0 plays once: -5 is stored as -1, 0 as 1. Nested tweens
    // are turned away above because their sequence has already worked out its length from the
    // count.
    r->loops = loops < 0 ? -1 : std::max(1, loops);
    r->loopType = type;
    return *this;
}

Tween& Tween::SetUpdate(bool unscaledTime) {
    if (TweenRecord* r = Configured(id_)) r->unscaled = unscaledTime;
    return *this;
}

Tween& Tween::SetRelative(bool relative) {
    TweenRecord* r = Configured(id_);
    // From() uses this flag to work out both ends, so SetRelative has to come before it.
    if (r && !r->started && !r->startCaptured) r->relative = relative;
    return *this;
}

Tween& Tween::SetAutoKill(bool autoKill) {
    if (TweenRecord* r = Configured(id_)) r->autoKill = autoKill;
    return *this;
}

Tween& Tween::SetTarget(const void* target) {
    // The owner is passed on unchanged: a new grouping target does not cut the tie to the object
    // whose destruction kills the tween.
    if (TweenRecord* r = Configured(id_)) Manager()->SetTargets(id_, target, r->owner);
    return *this;
}

Tween& Tween::From() {
    if (!Configured(id_)) return *this;
    if (TweenManager* m = Manager()) m->From(id_);
    return *this;
}

Tween& Tween::OnStart(std::function<void()> fn) {
    if (TweenRecord* r = Configured(id_)) r->onStart = std::move(fn);
    return *this;
}

Tween& Tween::OnUpdate(std::function<void()> fn) {
    if (TweenRecord* r = Configured(id_)) r->onUpdate = std::move(fn);
    return *this;
}

Tween& Tween::OnStepComplete(std::function<void()> fn) {
    if (TweenRecord* r = Configured(id_)) r->onStepComplete = std::move(fn);
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> fn) {
    if (TweenRecord* r = Configured(id_)) r->onComplete = std::move(fn);
    return *this;
}

Tween& Tween::OnKill(std::function<void()> fn) {
    if (TweenRecord* r = Configured(id_)) r->onKill = std::move(fn);
    return *this;
}

void Tween::Kill(bool complete) {
    if (TweenManager* m = Manager()) m->Kill(id_, complete);
}

void Tween::Complete() {
    if (TweenManager* m = Manager()) m->Complete(id_);
}

void Tween::Pause() {
    TweenRecord* r = Record(id_);
    // The update pass tests this flag on top-level tweens only; a nested one moves whenever its
    // sequence does.
    if (r && r->parent == TweenRecord::kNone) r->playing = false;
}

void Tween::Play() {
    TweenRecord* r = Record(id_);
    if (r && r->parent == TweenRecord::kNone) r->playing = true;
}

void Tween::Restart() {
    if (TweenManager* m = Manager()) m->Restart(id_);
}

void Tween::Goto(float seconds, bool andPlay) {
    if (TweenManager* m = Manager()) m->Goto(id_, seconds, andPlay);
}

float Tween::Elapsed() const {
    const TweenRecord* r = Record(id_);
    if (!r) return 0.f;
    // An endless tween ended by Complete rests on a loop boundary with position 0, so the full
    // duration is reported instead.
    return float(r->complete ? r->duration : r->position);
}

float Tween::Duration() const {
    const TweenRecord* r = Record(id_);
    return r ? float(r->duration) : 0.f;
}

int Tween::CompletedLoops() const {
    const TweenRecord* r = Record(id_);
    return r ? r->completedLoops : 0;
}

}  // namespace engine
