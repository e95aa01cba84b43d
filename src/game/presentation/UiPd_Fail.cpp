/*
 * Plays the fail panel's entrance each time the panel is enabled, as one tween sequence whose
 * completion unlocks the buttons. OnEnable doesn't lock them itself: that is left to OnDisable, so
 * for the first showing they have to start out disabled. Each part is optional.
 */
#include "presentation/UiPd_Fail.h"

#include "common/eEffect.h"
#include "engine/core/Transform.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTweens.h"
#include "presentation/SoundManager.h"

void UiPd_Fail::Reflect(engine::TypeBuilder<UiPd_Fail>& t) {
    t.Field("m_rtfSkeleton", &UiPd_Fail::m_rtfSkeleton)
        .Field("m_imgFail", &UiPd_Fail::m_imgFail)
        .Field("m_effectSmokeRing", &UiPd_Fail::m_effectSmokeRing)
        .Field("m_retryButton", &UiPd_Fail::m_retryButton)
        .Field("m_skipButton", &UiPd_Fail::m_skipButton);
}

void UiPd_Fail::OnEnable() {
    using engine::Vec2;
    if (SoundManager* sound = SoundManager::uniqueInstance) sound->PlayEffectSound(eEffect::Fail, 0.7f, false);
    // The start pose is set before the tweens are built: the skeleton drops from 550 to 410.
    if (m_rtfSkeleton) m_rtfSkeleton->SetAnchoredPosition(Vec2(0.f, 550.f));
    if (m_imgFail) m_imgFail->SetLocalScale(engine::Vec3(0.f));
    if (m_effectSmokeRing) m_effectSmokeRing->Play();

    seq = engine::DOSequence();
    if (m_rtfSkeleton) {
        // Falls in fast, bounces up a little and lands again.
        seq.Append(engine::DOAnchorPos(*m_rtfSkeleton, Vec2(0.f, 410.f), 0.3f));
        seq.Append(engine::DOAnchorPos(*m_rtfSkeleton, Vec2(0.f, 430.f), 0.1f));
        seq.Append(engine::DOAnchorPos(*m_rtfSkeleton, Vec2(0.f, 410.f), 0.05f));
    } else {
        // Stands in for the first two moves, 0.3 + 0.1 s, when there is no skeleton.
        seq.AppendInterval(0.4f);
    }
    // The title pops as the skeleton lands.
    if (m_imgFail) seq.Join(engine::DOScale(*m_imgFail, 1.f, 0.25f));
    else seq.AppendInterval(0.25f);
    // A last pause before the buttons unlock.
    seq.AppendInterval(0.5f);
    seq.OnComplete([this] { SetButtons(true); });
}

void UiPd_Fail::OnDisable() {
    // The entrance goes on if it was running: its end unlocks the buttons again.
    SetButtons(false);
    // Only a resting place while hidden; OnEnable puts the skeleton at 550 before it drops again.
    if (m_rtfSkeleton) m_rtfSkeleton->SetAnchoredPosition(engine::Vec2(0.f, 500.f));
    if (m_imgFail) m_imgFail->SetLocalScale(engine::Vec3(0.f));
}

void UiPd_Fail::SetButtons(bool a_enabled) {
    if (m_retryButton) m_retryButton->SetEnabled(a_enabled);
    if (m_skipButton) m_skipButton->SetEnabled(a_enabled);
}
