#include "level/MinePathFade.h"

#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTweens.h"

namespace {
constexpr float kBlinkTime = 0.3f;
constexpr int kBlinkLoops = 6;  // out, in, out, in, out, in
}  // namespace

void MinePathFade::Reflect(engine::TypeBuilder<MinePathFade>& t) { t.Field("m_meshRdr", &MinePathFade::m_meshRdr); }

void MinePathFade::Awake() {
    m_meshRdr = GetComponent<engine::MeshRenderer>();
    if (engine::Material* m = m_meshRdr ? m_meshRdr->material() : nullptr) m_originAlpha = m->GetColor("_Color").a;
}

void MinePathFade::OnEnable() {
    engine::Material* m = m_meshRdr ? m_meshRdr->material() : nullptr;
    if (!m) return;
    // Shown again before the last blink ended: start the blink over from full.
    m_fade.Kill(false);
    engine::Color c = m->GetColor("_Color");
    c.a = m_originAlpha;
    m->SetColor("_Color", c);
    m_fade = engine::DOFade(*m, 0.f, kBlinkTime).SetLoops(kBlinkLoops, engine::LoopType::Yoyo).OnComplete([this] {
        gameObject().SetActive(false);
    });
}
