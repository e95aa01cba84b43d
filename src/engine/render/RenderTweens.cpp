/*
 * Builds tweens from a getter and a setter over one material property or a sprite's colour. The
 * lambdas hold a plain pointer to the target, so the tween must be killed before the target is
 * destroyed; passing that pointer as the tween's target is what lets it be found. The property
 * name is captured by value, as the caller's string may be gone when the tween runs.
 */
#include "engine/render/RenderTweens.h"

#include "engine/render/Material.h"
#include "engine/render/SpriteRenderer.h"

namespace engine {

Tween DOColor(Material& m, Color end, float duration, const std::string& property) {
    Material* mp = &m;
    return DOTo([mp, property] { return Vec4(mp->GetColor(property)); },
                [mp, property](Vec4 c) { mp->SetColor(property, c); }, end, duration, mp);
}

Tween DOFade(Material& m, float endAlpha, float duration, const std::string& property) {
    Material* mp = &m;
    return DOTo([mp, property] { return mp->GetColor(property).a; },
                [mp, property](float a) {
                    // Reads the colour afresh on each write, so red, green and blue changed
                    // meanwhile by other code survive the fade.
                    Color c = mp->GetColor(property);
                    c.a = a;
                    mp->SetColor(property, c);
                },
                endAlpha, duration, mp);
}

Tween DOFloat(Material& m, float end, const std::string& property, float duration) {
    Material* mp = &m;
    return DOTo([mp, property] { return mp->GetFloat(property); },
                [mp, property](float v) { mp->SetFloat(property, v); }, end, duration, mp);
}

Tween DOColor(SpriteRenderer& r, Color end, float duration) {
    SpriteRenderer* rp = &r;
    return DOTo([rp] { return Vec4(rp->color); }, [rp](Vec4 c) { rp->color = c; }, end, duration, rp);
}

Tween DOFade(SpriteRenderer& r, float endAlpha, float duration) {
    SpriteRenderer* rp = &r;
    return DOTo([rp] { return rp->color.a; }, [rp](float a) { rp->color.a = a; }, endAlpha, duration, rp);
}

}  // namespace engine
