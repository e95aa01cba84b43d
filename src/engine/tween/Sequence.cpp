/*
 * Forwards the chainable building calls of a sequence to the current world's TweenManager.
 * Sequences and tweens are passed by id, so Building first finds the manager and checks that the
 * ids still resolve. Each method returns the same handle for chaining.
 */
#include "engine/tween/Tween.h"

#include "engine/core/Check.h"
#include "engine/tween/TweenManager.h"

namespace engine {

namespace {
TweenManager* Manager() {
    World* w = World::CurrentOrNull();
    return w ? TweenManager::Find(*w) : nullptr;
}

constexpr const char* kDeadSequence = "a sequence is built only while it is alive (this handle's sequence was killed or has finished)";
constexpr const char* kDeadEntry = "a sequence takes only live tweens (this one was killed or has finished)";

TweenManager* Building(std::uint64_t seq) {
    TweenManager* m = Manager();
    STEPBACK_ASSERT(m && m->Resolve(seq), kDeadSequence);
    return m;
}

// Checks the sequence before the entry, so a missing manager is reported with the message about
// the sequence.
TweenManager* Building(std::uint64_t seq, std::uint64_t child) {
    TweenManager* m = Building(seq);
    STEPBACK_ASSERT(m && m->Resolve(child), kDeadEntry);
    return m;
}
}  // namespace

Sequence& Sequence::Append(Tween t) {
    if (TweenManager* m = Building(id_, t.id())) m->Append(id_, -1.0, t.id(), false);
    return *this;
}

Sequence& Sequence::Join(Tween t) {
    if (TweenManager* m = Building(id_, t.id())) m->Append(id_, 0.0, t.id(), true);
    return *this;
}

Sequence& Sequence::Insert(float atSeconds, Tween t) {
    // A negative start is raised to 0: -0.5 is passed as 0.0. The -1.0 that Append hands to the
    // same manager call therefore cannot come from here.
    if (TweenManager* m = Building(id_, t.id())) m->Append(id_, atSeconds < 0.f ? 0.0 : double(atSeconds), t.id(), false);
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    if (TweenManager* m = Building(id_)) m->AppendInterval(id_, seconds);
    return *this;
}

Sequence& Sequence::PrependInterval(float seconds) {
    if (TweenManager* m = Building(id_)) m->PrependInterval(id_, seconds);
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> fn) {
    if (TweenManager* m = Building(id_)) m->InsertCallback(id_, 0.0, std::move(fn), true);
    return *this;
}

Sequence& Sequence::InsertCallback(float atSeconds, std::function<void()> fn) {
    if (TweenManager* m = Building(id_)) m->InsertCallback(id_, atSeconds, std::move(fn), false);
    return *this;
}

}  // namespace engine
