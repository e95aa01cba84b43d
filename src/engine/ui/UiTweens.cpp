/*
 * Builds tweens for interface components by handing the generic DOTo a getter, a setter, an end
 * value and a target. The closures hold a raw pointer to the component, so they must not run after
 * it is gone; the target passed alongside ties the tween to that component.
 */
#include "engine/ui/UiTweens.h"

#include <cmath>

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"

namespace engine {

namespace {
// The exact pointer the tween manager compares with when a component is destroyed.
const void* TargetOf(const Component& c) { return &c; }
}  // namespace

// Writes all four channels, so a DOFade running on the same graphic competes for alpha.
Tween DOColor(Graphic& g, Color end, float duration) {
    Graphic* p = &g;
    return DOTo([p] { return p->color; }, [p](Vec4 c) { p->color = c; }, end, duration, TargetOf(g));
}

Tween DOFade(Graphic& g, float endAlpha, float duration) {
    Graphic* p = &g;
    return DOTo([p] { return p->color.a; }, [p](float a) { p->color.a = a; }, endAlpha, duration, TargetOf(g));
}

// Fades everything under the group through the combined group alpha, leaving the graphics' own
// colours alone.
Tween DOFade(CanvasGroup& group, float endAlpha, float duration) {
    CanvasGroup* p = &group;
    return DOTo([p] { return p->alpha; }, [p](float a) { p->alpha = a; }, endAlpha, duration, TargetOf(group));
}

// Rounding happens on each step: 1.4 sets 1 and 1.5 sets 2.
Tween DOValue(Slider& slider, float end, float duration, bool snapping) {
    Slider* p = &slider;
    return DOTo([p] { return p->value(); },
                [p, snapping](float v) { p->SetValue(snapping ? std::round(v) : v); }, end, duration,
                TargetOf(slider));
}

Tween DOAnchorPos(RectTransform& rt, Vec2 end, float duration) {
    RectTransform* p = &rt;
    return DOTo([p] { return p->anchoredPosition(); }, [p](Vec2 v) { p->SetAnchoredPosition(v); }, end,
                duration, TargetOf(rt));
}

// The setter rereads y at every step, so an x tween and a y tween can run together without undoing
// each other.
Tween DOAnchorPosX(RectTransform& rt, float end, float duration) {
    RectTransform* p = &rt;
    return DOTo([p] { return p->anchoredPosition().x; },
                [p](float x) { p->SetAnchoredPosition(Vec2(x, p->anchoredPosition().y)); }, end, duration,
                TargetOf(rt));
}

Tween DOAnchorPosY(RectTransform& rt, float end, float duration) {
    RectTransform* p = &rt;
    return DOTo([p] { return p->anchoredPosition().y; },
                [p](float y) { p->SetAnchoredPosition(Vec2(p->anchoredPosition().x, y)); }, end, duration,
                TargetOf(rt));
}

Tween DOAnchorPos3D(RectTransform& rt, Vec3 end, float duration) {
    RectTransform* p = &rt;
    return DOTo([p] { return p->anchoredPosition3D(); }, [p](Vec3 v) { p->SetAnchoredPosition3D(v); }, end,
                duration, TargetOf(rt));
}

Tween DOSizeDelta(RectTransform& rt, Vec2 end, float duration) {
    RectTransform* p = &rt;
    return DOTo([p] { return p->sizeDelta(); }, [p](Vec2 v) { p->SetSizeDelta(v); }, end, duration, TargetOf(rt));
}

}  // namespace engine
