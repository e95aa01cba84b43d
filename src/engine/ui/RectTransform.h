#pragma once
// The rectangle of an interface object inside its parent's rectangle.
//
// Anchors (fractions of the parent's rectangle), a pivot (fraction of the own rectangle) and an
// anchored position (the pivot's offset from the anchor reference point) place the object; the
// size is the anchor span of the parent plus sizeDelta. The object's Transform carries the
// result: its local position is the pivot in the parent's local units, so TransformPoint of a
// local point gives screen pixels under an overlay canvas (origin bottom left), and scale and
// rotation of the Transform apply as usual.
//
// Moving the Transform directly (for example transform().SetPosition(screenPoint)) is taken over
// as a new anchored position the next time the rect is read; setting the anchored position (or
// a scene file writing the field) moves the Transform.
#include <array>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/UiRect.h"

namespace engine {

class Canvas;

class RectTransform : public Component {
public:
    RectTransform() { MarkInterfaceNode(); }
    static void Reflect(TypeBuilder<RectTransform>& t);

    Vec2 anchorMin() const { return anchorMin_; }
    Vec2 anchorMax() const { return anchorMax_; }
    Vec2 pivot() const { return pivot_; }
    Vec2 sizeDelta() const { return sizeDelta_; }
    Vec2 anchoredPosition() const;
    Vec3 anchoredPosition3D() const;  // z is the Transform's local z
    void SetAnchorMin(Vec2 v);
    void SetAnchorMax(Vec2 v);
    void SetAnchors(Vec2 min, Vec2 max);
    // Keeps the anchored position (the pivot moves within the rectangle, the object stays put
    // relative to its anchors), as mainstream engines do.
    void SetPivot(Vec2 v);
    void SetSizeDelta(Vec2 v);
    void SetAnchoredPosition(Vec2 v);
    void SetAnchoredPosition3D(Vec3 v);
    // Offsets of the lower-left and upper-right corners from their anchors.
    Vec2 offsetMin() const;
    Vec2 offsetMax() const;
    void SetOffsetMin(Vec2 v);
    void SetOffsetMax(Vec2 v);
    // Sets the size along one axis (0 x, 1 y) whatever the anchors are.
    void SetSizeWithCurrentAnchors(int axis, float size);

    // The rectangle in its own local units, relative to the pivot.
    UiRect rect() const;
    // The pivot's point of the anchor rectangle in the parent's local units (where the pivot
    // sits when the anchored position is zero).
    Vec2 AnchorReference() const;
    // Corners in world space (screen pixels under an overlay canvas): bottom left, top left,
    // top right, bottom right.
    std::array<Vec3, 4> GetWorldCorners() const;
    void GetWorldCorners(Vec3 out[4]) const;
    // The axis-aligned screen bounds of the world corners.
    UiRect ScreenRect() const;
    // World position of the pivot after bringing the layout of this object and its ancestors
    // up to date.
    Vec3 position() const;
    // A screen point in this object's local units (relative to the pivot).
    Vec2 ScreenToLocal(Vec2 screen) const;
    bool ContainsScreenPoint(Vec2 screen) const;

    // The rect transform of the parent object, if it has one.
    RectTransform* parentRect() const;
    // Brings the Transform in line with the anchored position (ancestors first). Cheap when
    // nothing changed; the interface system calls it on every object every frame.
    void Sync() const;
    void SyncChain() const;
    // The same for a caller that walks the tree top down and already knows the parent's
    // rectangle; returns this object's rectangle for its children.
    UiRect SyncWithParentRect(const UiRect& parentRect) const;
    // The same with the object's canvas (null: it has none) already known, as the interface
    // tree keeps it: no search of the object's components.
    UiRect SyncWithParentRect(const UiRect& parentRect, const Canvas* canvas) const;
    // A screen point in `t`'s local units, on its plane, without touching the layout.
    static Vec2 ScreenToLocal(const Transform& t, Vec2 screen);


private:
    void SyncSelf() const { SyncWithParentRect(ParentRectNoSync()); }
    UiRect ParentRectNoSync() const;
    UiRect RectIn(const UiRect& parentRect) const;
    Vec2 AnchorReferenceIn(const UiRect& parentRect) const;

    // Mutable because a root canvas rewrites them from the screen whenever it is measured.
    mutable Vec2 anchorMin_{0.5f};
    mutable Vec2 anchorMax_{0.5f};
    mutable Vec2 pivot_{0.5f};
    mutable Vec2 sizeDelta_{100.f};
    // Truth for the placement; taken over from the Transform when that moved on its own.
    mutable Vec2 anchored_{0.f};
    mutable Vec2 lastAnchored_{0.f};
    mutable Vec2 lastLocal_{0.f};
    mutable bool synced_ = false;
};

}  // namespace engine
