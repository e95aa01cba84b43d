/*
 * Computes interface rectangles from anchors, pivot and size, and keeps each object's Transform in
 * step with its anchored position. Sizes are derived on demand by walking up the parents, while
 * positions go through SyncWithParentRect, which decides whether the anchored position or the
 * Transform changed last. Setters and world-space queries sync before they use the placement.
 * World-space results also depend on the ancestors' Transforms, so those queries sync the chain
 * from the top down.
 */
#include "engine/ui/RectTransform.h"

#include <cmath>
#include <cstring>

#include "engine/ui/Canvas.h"

namespace engine {

void RectTransform::Reflect(TypeBuilder<RectTransform>& t) {
    t.Field("anchorMin", &RectTransform::anchorMin_)
        .Field("anchorMax", &RectTransform::anchorMax_)
        .Field("pivot", &RectTransform::pivot_)
        .Field("sizeDelta", &RectTransform::sizeDelta_)
        .Field("anchoredPosition", &RectTransform::anchored_)
        .PassedToChildren();
}

// Looks at the immediate parent only: a parent without a RectTransform ends the chain, even if an
// object further up has one.
RectTransform* RectTransform::parentRect() const {
    Transform* p = transform().parent();
    return p ? p->gameObject().GetComponent<RectTransform>() : nullptr;
}

UiRect RectTransform::ParentRectNoSync() const {
    RectTransform* p = parentRect();
    return p ? p->rect() : UiRect{};
}

// With a parent 800 wide, anchors 0 to 1, sizeDelta -20 and pivot 0.5, the width is 780 and the
// left edge lies at -390.
UiRect RectTransform::RectIn(const UiRect& parentRect) const {
    Vec2 size = parentRect.size * (anchorMax_ - anchorMin_) + sizeDelta_;
    return {-pivot_ * size, size};
}

UiRect RectTransform::rect() const {
    // A root canvas takes its size from the screen; bring it up to date before measuring.
    if (Canvas* c = gameObject().GetComponent<Canvas>(); c && c->isRootCanvas()) SyncSelf();
    return RectIn(ParentRectNoSync());
}

// In a parent rectangle from (-400, -300) with size (800, 600), both anchors at (1, 1) give the
// reference (400, 300), the top right corner.
Vec2 RectTransform::AnchorReferenceIn(const UiRect& pr) const {
    return pr.min + pr.size * (anchorMin_ + (anchorMax_ - anchorMin_) * pivot_);
}

Vec2 RectTransform::AnchorReference() const { return AnchorReferenceIn(ParentRectNoSync()); }

namespace {

// Writes `v` only where the bits differ: the layout runs every frame, and a write of an unchanged
// value still dirties the page (in a forked copy of the world, a copied page).
template <class T> void Keep(T& field, const T& v) {
    if (std::memcmp(&field, &v, sizeof(T)) != 0) field = v;
}

}  // namespace

UiRect RectTransform::SyncWithParentRect(const UiRect& parentRect) const {
    return SyncWithParentRect(parentRect, gameObject().GetComponent<Canvas>());
}

UiRect RectTransform::SyncWithParentRect(const UiRect& parentRect, const Canvas* c) const {
    Transform& tf = transform();
    // A root canvas is driven entirely by the screen, so authored values and direct moves are
    // overwritten here.
    if (c && c->isRootCanvas()) {
        // An overlay canvas covers the screen: its local units times its scale are pixels.
        Vec2 screen = c->screenSize();
        float s = c->scaleFactor();
        if (s <= 0.f) s = 1.f;
        Keep(anchorMin_, Vec2(0.f));
        Keep(anchorMax_, Vec2(0.f));
        Keep(pivot_, Vec2(0.5f));
        // A 1920x1080 screen at scale 2 gives 960x540 units. With both anchors at zero the parent
        // adds nothing, so sizeDelta_ is the whole size.
        Keep(sizeDelta_, screen / s);
        const Vec2 centre = screen * 0.5f;
        Keep(anchored_, centre);
        Keep(lastAnchored_, centre);
        Keep(lastLocal_, centre);
        Keep(synced_, true);
        Vec3 pos(screen * 0.5f, 0.f);
        if (tf.localPosition() != pos) tf.SetLocalPosition(pos);
        if (tf.localScale() != Vec3(s)) tf.SetLocalScale(Vec3(s));
        if (tf.localRotation() != kQuatIdentity) tf.SetLocalRotation(kQuatIdentity);
        return RectIn(UiRect{});
    }
    Vec2 ref = AnchorReferenceIn(parentRect);
    Vec3 local = tf.localPosition();
    Vec2 localXY(local);
    // Adopts a direct Transform move only if the anchored position is unchanged since the last
    // sync. With reference (400, 300) and last local (410, 300), moving the Transform to (450,
    // 300) makes the anchored position (50, 0). If both changed, or nothing was synced yet, the
    // anchored position wins. A parent resize changes only `ref`, so the object follows its
    // anchors.
    if (synced_ && anchored_ == lastAnchored_ && localXY != lastLocal_) anchored_ = localXY - ref;
    Vec2 want = ref + anchored_;
    if (want != localXY) tf.SetLocalPosition(Vec3(want, local.z));
    Keep(lastAnchored_, anchored_);
    // Records the position just written, so that the next sync does not mistake it for a direct
    // move.
    Keep(lastLocal_, want);
    Keep(synced_, true);
    return RectIn(parentRect);
}

void RectTransform::Sync() const { SyncSelf(); }

// Recursion reaches the topmost rect first, since each object's reference point depends on its
// parent's rectangle.
void RectTransform::SyncChain() const {
    if (RectTransform* p = parentRect()) p->SyncChain();
    SyncSelf();
}

Vec2 RectTransform::anchoredPosition() const {
    SyncSelf();
    return anchored_;
}

Vec3 RectTransform::anchoredPosition3D() const {
    SyncSelf();
    return Vec3(anchored_, transform().localPosition().z);
}

void RectTransform::SetAnchoredPosition(Vec2 v) {
    anchored_ = v;
    synced_ = false;  // the explicit value wins over any direct move of the Transform
    SyncSelf();
}

void RectTransform::SetAnchoredPosition3D(Vec3 v) {
    SetAnchoredPosition(Vec2(v));
    Vec3 local = transform().localPosition();
    if (local.z != v.z) transform().SetLocalPosition(Vec3(local.x, local.y, v.z));
}

// The first sync absorbs a pending direct move against the old reference point; the second moves
// the Transform to the new one. Without the first, that move would be measured from the wrong
// reference. The other anchor and pivot setters follow the same pattern.
void RectTransform::SetAnchorMin(Vec2 v) {
    SyncSelf();
    anchorMin_ = v;
    SyncSelf();
}

void RectTransform::SetAnchorMax(Vec2 v) {
    SyncSelf();
    anchorMax_ = v;
    SyncSelf();
}

void RectTransform::SetAnchors(Vec2 min, Vec2 max) {
    SyncSelf();
    anchorMin_ = min;
    anchorMax_ = max;
    SyncSelf();
}

void RectTransform::SetPivot(Vec2 v) {
    SyncSelf();
    pivot_ = v;
    SyncSelf();
}

void RectTransform::SetSizeDelta(Vec2 v) {
    SyncSelf();
    // No second sync is needed, because the object's own size does not enter its reference point.
    sizeDelta_ = v;
}

Vec2 RectTransform::offsetMin() const { return anchoredPosition() - sizeDelta_ * pivot_; }
Vec2 RectTransform::offsetMax() const { return anchoredPosition() + sizeDelta_ * (Vec2(1.f) - pivot_); }

// Moves the lower-left corner and keeps the upper-right one fixed. With size 100, pivot 0.5 and
// anchored 0, setting -30 gives offset 20, size 80 and anchored 10, so the edges lie at -30 and
// 50.
void RectTransform::SetOffsetMin(Vec2 v) {
    Vec2 offset = v - offsetMin();
    sizeDelta_ -= offset;
    SetAnchoredPosition(anchored_ + offset * (Vec2(1.f) - pivot_));
}

// The mirror case: the pivot shifts by its own fraction of the growth, which keeps the lower-left
// corner fixed.
void RectTransform::SetOffsetMax(Vec2 v) {
    Vec2 offset = v - offsetMax();
    sizeDelta_ += offset;
    SetAnchoredPosition(anchored_ + offset * pivot_);
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
    Vec2 parentSize = ParentRectNoSync().size;
    Vec2 d = sizeDelta_;
    // Solves the size formula for sizeDelta: a size of 300 in an 800 wide parent with anchors 0.25
    // to 0.75 needs 300 - 400 = -100. The other axis keeps its value.
    d[axis] = size - parentSize[axis] * (anchorMax_[axis] - anchorMin_[axis]);
    SetSizeDelta(d);
}

std::array<Vec3, 4> RectTransform::GetWorldCorners() const {
    std::array<Vec3, 4> c;
    GetWorldCorners(c.data());
    return c;
}

void RectTransform::GetWorldCorners(Vec3 out[4]) const {
    // TransformPoint goes through the ancestors' Transforms, so they must be current before the
    // corners are computed.
    SyncChain();
    UiRect r = rect();
    const Transform& tf = transform();
    out[0] = tf.TransformPoint(Vec3(r.xMin(), r.yMin(), 0.f));
    out[1] = tf.TransformPoint(Vec3(r.xMin(), r.yMax(), 0.f));
    out[2] = tf.TransformPoint(Vec3(r.xMax(), r.yMax(), 0.f));
    out[3] = tf.TransformPoint(Vec3(r.xMax(), r.yMin(), 0.f));
}

UiRect RectTransform::ScreenRect() const {
    Vec3 c[4];
    GetWorldCorners(c);
    Vec2 lo(c[0]), hi(c[0]);
    for (const Vec3& p : c) {
        lo = glm::min(lo, Vec2(p));
        hi = glm::max(hi, Vec2(p));
    }
    return UiRect::FromMinMax(lo, hi);
}

Vec3 RectTransform::position() const {
    SyncChain();
    return transform().position();
}

Vec2 RectTransform::ScreenToLocal(Vec2 screen) const {
    SyncChain();
    return ScreenToLocal(transform(), screen);
}

Vec2 RectTransform::ScreenToLocal(const Transform& t, Vec2 screen) {
    // Cast the screen ray (along +Z) onto the object's own plane, so tilted widgets still hit.
    Mat4 inv = t.worldToLocalMatrix();
    Vec3 o(inv * Vec4(screen, 0.f, 1.f));
    // The zero w makes this a direction, so translation does not affect it.
    Vec3 d(inv * Vec4(0.f, 0.f, 1.f, 0.f));
    // Slides along the ray to local z = 0: from (5, 2, 4) with direction (1, 0, 2) it reaches (3,
    // 2, 0). A plane seen edge-on is skipped to avoid dividing by almost zero.
    if (std::abs(d.z) > 1e-6f) o -= d * (o.z / d.z);
    return Vec2(o);
}

bool RectTransform::ContainsScreenPoint(Vec2 screen) const { return rect().Contains(ScreenToLocal(screen)); }

}  // namespace engine
