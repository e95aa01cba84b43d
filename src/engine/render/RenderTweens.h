#pragma once
// Colour and alpha tweens of materials and sprite renderers (the material or renderer is the
// target, for DOKill). Tween a renderer's own copy (renderer.material()) to leave the asset alone.
#include <string>

#include "engine/core/Math.h"
#include "engine/tween/Tween.h"

namespace engine {

class Material;
class SpriteRenderer;

Tween DOColor(Material& m, Color end, float duration, const std::string& property = "_Color");
Tween DOFade(Material& m, float endAlpha, float duration, const std::string& property = "_Color");
Tween DOFloat(Material& m, float end, const std::string& property, float duration);
Tween DOColor(SpriteRenderer& r, Color end, float duration);
Tween DOFade(SpriteRenderer& r, float endAlpha, float duration);

}  // namespace engine
