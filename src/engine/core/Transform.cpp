/*
 * Stores each object's pose relative to its parent and derives the world pose on demand. The local
 * setters end in MarkDirty, which invalidates the cached matrices of the subtree, and
 * localToWorldMatrix rebuilds one when it is next read. World-space setters convert their argument
 * into the parent's space and pass it to the local setters, so they invalidate in the same way.
 * Parent and child pointers own nothing, and a transform without a parent is listed by the scene.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <cassert>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Check.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace engine {

namespace {
// Change stamps, compared only within one world (and so within one thread).
thread_local unsigned g_versionCounter = 1;
}

void Transform::MarkDirty() {
    // Invariant: a dirty transform has only dirty descendants, so the walk can stop early.
    version_ = ++g_versionCounter;
    // The stamp is renewed even if the matrix is already stale, so two changes without a read in
    // between still give two versions.
    if (dirty_) {
        for (Transform* c : children_) if (!c->dirty_) c->MarkDirty();
        return;
    }
    dirty_ = true;
    for (Transform* c : children_) c->MarkDirty();
}

unsigned Transform::version() const {
    unsigned v = version_;
    // Ancestors must be included because MarkDirty does not restamp descendants that are already
    // dirty. With an own stamp of 5 and a parent stamp of 9, the result is 9.
    for (Transform* p = parent_; p; p = p->parent_) v = std::max(v, p->version_);
    return v;
}

void Transform::SetLocalPosition(const Vec3& p) { localPosition_ = p; MarkDirty(); }
// Normalizing keeps rounding errors from building up over repeated Rotate calls, which would
// otherwise creep into the matrix as scale.
void Transform::SetLocalRotation(const Quat& q) { localRotation_ = glm::normalize(q); MarkDirty(); }
void Transform::SetLocalScale(const Vec3& s) { localScale_ = s; MarkDirty(); }

const Mat4& Transform::localToWorldMatrix() const {
    if (dirty_) {
        Mat4 local = glm::translate(Mat4(1.f), localPosition_) * glm::mat4_cast(localRotation_) *
                     glm::scale(Mat4(1.f), localScale_);
        // A point is scaled, then rotated, then moved. The recursion cleans the ancestors first,
        // so a clean transform never sits below a dirty one; the early stop in MarkDirty depends
        // on that.
        world_ = parent_ ? parent_->localToWorldMatrix() * local : local;
        dirty_ = false;
    }
    return world_;
}

// Needs non-zero scales along the chain, as a singular matrix has no inverse. SetPosition under a
// parent and InverseTransformPoint rest on this.
Mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

Vec3 Transform::position() const { return Vec3(localToWorldMatrix()[3]); }

Quat Transform::rotation() const {
    Quat q = localRotation_;
    // Composed from the local rotations because the matrix has scale mixed into it.
    for (Transform* p = parent_; p; p = p->parent_) q = p->localRotation_ * q;
    return glm::normalize(q);
}

Vec3 Transform::lossyScale() const {
    Vec3 s = localScale_;
    // A plain per-axis product that ignores rotation, so below a rotated parent with uneven scale
    // it only approximates what the matrix does.
    for (Transform* p = parent_; p; p = p->parent_) s *= p->localScale_;
    return s;
}

void Transform::SetPosition(const Vec3& p) {
    SetLocalPosition(parent_ ? Vec3(parent_->worldToLocalMatrix() * Vec4(p, 1.f)) : p);
}

void Transform::SetRotation(const Quat& q) {
    // World rotation is parent * local, so local is inverse(parent) * world.
    SetLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}

Vec3 Transform::forward() const { return rotation() * kVecForward; }
Vec3 Transform::right() const { return rotation() * kVecRight; }
Vec3 Transform::up() const { return rotation() * kVecUp; }

void Transform::Translate(const Vec3& delta, Space space) {
    // The delta is rotated but not scaled: a delta of length 1 moves the object one world unit
    // even at scale 2.
    if (space == Space::Self) SetPosition(position() + rotation() * delta);
    else SetPosition(position() + delta);
}

void Transform::Rotate(const Vec3& euler, Space space) {
    Quat r = EulerToQuat(euler);
    // Multiplying on the right turns about the object's own axes, on the left about the world
    // axes.
    if (space == Space::Self) SetLocalRotation(localRotation_ * r);
    else SetRotation(r * rotation());
}

void Transform::LookAt(const Vec3& worldPoint, const Vec3& worldUp) {
    Vec3 d = worldPoint - position();
    // A target at the object's own position gives no direction, so the rotation stays as it is.
    if (glm::length(d) < 1e-6f) return;
    SetRotation(LookRotation(d, worldUp));
}

Vec3 Transform::TransformPoint(const Vec3& l) const { return Vec3(localToWorldMatrix() * Vec4(l, 1.f)); }
Vec3 Transform::InverseTransformPoint(const Vec3& w) const { return Vec3(worldToLocalMatrix() * Vec4(w, 1.f)); }
Vec3 Transform::TransformDirection(const Vec3& l) const { return rotation() * l; }
Vec3 Transform::InverseTransformDirection(const Vec3& w) const { return glm::inverse(rotation()) * w; }

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= int(children_.size())) return nullptr;
    return children_[index];
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        // Empty segments are skipped, so "A//B/" reads as "A/B". An empty path returns this
        // transform, which Scene::Find needs for "/A". Among children with the same name the first
        // is followed, without backtracking.
        if (name.empty()) continue;
        const Transform* next = nullptr;
        for (Transform* c : cur->children_) {
            if (c->gameObject().name() == name) { next = c; break; }
        }
        if (!next) return nullptr;
        cur = next;
    }
    return const_cast<Transform*>(cur);
}

int Transform::GetSiblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : owner_->scene().rootTransforms();
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : int(it - list.begin());
}

void Transform::SetSiblingIndex(int index) {
    auto& list = parent_ ? parent_->children_ : owner_->scene().rootTransformsMutable();
    auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end()) return;
    if (owner_->hasInterfaceNode()) TouchInterface();
    list.erase(it);
    // The index counts positions after the removal: in [a, b, c], moving a to 1 gives [b, a, c],
    // and moving it to 99 puts it last.
    index = std::clamp(index, 0, int(list.size()));
    list.insert(list.begin() + index, this);
}

bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent_) if (t == &other) return true;
    return false;
}

// Leaves the transform in no list at all. The caller must add it to one, as SetParent does, or
// discard the object, as DestroyNow does.
void Transform::DetachFromParent() {
    auto& list = parent_ ? parent_->children_ : owner_->scene().rootTransformsMutable();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    parent_ = nullptr;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    STEPBACK_ASSERT(!owner_->destroyedOrDying() && !(newParent && newParent->owner_->destroyedOrDying()),
                    "a transform is re-parented only between objects that are not destroyed");
    if (newParent == parent_) return;
    if (newParent && newParent->IsChildOf(*this)) return;  // would make a cycle
    if (owner_->hasInterfaceNode() || (parent_ && parent_->owner_->hasInterfaceNode()) ||
        (newParent && newParent->owner_->hasInterfaceNode()))
        TouchInterface();
    // World pose and activity depend on the old ancestors, so they are read before the link
    // changes.
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossyScale();
    bool wasActive = owner_->activeInHierarchy();
    DetachFromParent();
    parent_ = newParent;
    if (newParent) newParent->children_.push_back(this);
    else owner_->scene().rootTransformsMutable().push_back(this);
    // The local values are unchanged, but the cached matrices of the subtree were built on the old
    // parent.
    MarkDirty();
    if (worldPositionStays) {
        SetPosition(wp);
        SetRotation(wr);
        // Divides out the new parent's scale: world scale 6 under a parent of scale 2 becomes
        // local 3. On an axis where the parent's scale is 0 the world value is used undivided.
        Vec3 ps = newParent ? newParent->lossyScale() : Vec3(1.f);
        SetLocalScale(Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                           ps.z != 0 ? ws.z / ps.z : ws.z));
    }
    owner_->OnHierarchyActivityMayHaveChanged(wasActive);
}

}  // namespace engine
