#pragma once
// Tween shortcuts for interface widgets, on the tween library's generic DOTo. The target of
// each tween is the component, so DOKill(&image) stops it and destroying the component kills it.
// Scales, moves and rotations of interface objects use the Transform shortcuts of Tween.h.
#include "engine/tween/Tween.h"

namespace engine {

class CanvasGroup;
class Graphic;
class RectTransform;
class Slider;

// Images, raw images and texts.
Tween DOColor(Graphic& g, Color end, float duration);
Tween DOFade(Graphic& g, float endAlpha, float duration);
Tween DOFade(CanvasGroup& group, float endAlpha, float duration);
// With `snapping` the value moves in whole numbers.
Tween DOValue(Slider& slider, float end, float duration, bool snapping = false);
Tween DOAnchorPos(RectTransform& rt, Vec2 end, float duration);
Tween DOAnchorPosX(RectTransform& rt, float end, float duration);
Tween DOAnchorPosY(RectTransform& rt, float end, float duration);
Tween DOAnchorPos3D(RectTransform& rt, Vec3 end, float duration);
Tween DOSizeDelta(RectTransform& rt, Vec2 end, float duration);

}  // namespace engine
