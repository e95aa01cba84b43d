/*
 * Builds a sequence's timeline by passing each call, with the handle's id, to the tween manager of
 * the current world. Without a world or a manager nothing is added, yet the sequence is still
 * returned so that a chain goes on.
 */
#include "engine/tween/Tween.h"

#include "engine/tween/TweenManager.h"

namespace engine {

namespace {
TweenManager* Manager() {
    World* w = World::CurrentOrNull();
    return w ? TweenManager::Find(*w) : nullptr;
}
}  // namespace

Sequence& Sequence::Append(Tween t) {
    if (TweenManager* m = Manager()) m->Append(id_, -1.0, t.id(), false);
    return *this;
}

Sequence& Sequence::Join(Tween t) {
    if (TweenManager* m = Manager()) m->Append(id_, 0.0, t.id(), true);
    return *this;
}

Sequence& Sequence::Insert(float atSeconds, Tween t) {
    // Clamped because the manager takes a negative time as a request to append at the end.
    if (TweenManager* m = Manager()) m->Append(id_, atSeconds < 0.f ? 0.0 : double(atSeconds), t.id(), false);
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    if (TweenManager* m = Manager()) m->AppendInterval(id_, seconds);
    return *this;
}

Sequence& Sequence::PrependInterval(float seconds) {
    if (TweenManager* m = Manager()) m->PrependInterval(id_, seconds);
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> fn) {
    // The 0.0 goes unused: the final true places the callback at the current duration.
    if (TweenManager* m = Manager()) m->InsertCallback(id_, 0.0, std::move(fn), true);
    return *this;
}

Sequence& Sequence::InsertCallback(float atSeconds, std::function<void()> fn) {
    if (TweenManager* m = Manager()) m->InsertCallback(id_, atSeconds, std::move(fn), false);
    return *this;
}

}  // namespace engine
