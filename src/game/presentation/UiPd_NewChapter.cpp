/*
 * Runs the panel's entrance as a tween sequence on each enable and unlocks the OK button at its
 * end. OnDisable locks the button and shrinks both pictures to nothing, ready for the next
 * showing.
 */
#include "presentation/UiPd_NewChapter.h"

#include "engine/core/Transform.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Button.h"

void UiPd_NewChapter::Reflect(engine::TypeBuilder<UiPd_NewChapter>& t) {
    t.Field("m_imgNew", &UiPd_NewChapter::m_imgNew)
        .Field("m_imgChapter", &UiPd_NewChapter::m_imgChapter)
        .Field("m_effectItemSparkle", &UiPd_NewChapter::m_effectItemSparkle)
        .Field("m_okButton", &UiPd_NewChapter::m_okButton);
}

void UiPd_NewChapter::OnEnable() {
    if (m_imgNew) m_imgNew->SetLocalScale(engine::Vec3(0.f));
    if (m_imgChapter) m_imgChapter->SetLocalScale(engine::Vec3(0.f));

    seq = engine::DOSequence();
    // A missing picture is replaced by a pause of equal length, so the timing holds: badge done at
    // 0.25 s, chapter picture at 0.5, sparkle at 0.6, button at 1.1.
    if (m_imgNew) seq.Append(engine::DOScale(*m_imgNew, 1.f, 0.25f));
    else seq.AppendInterval(0.25f);
    if (m_imgChapter) seq.Append(engine::DOScale(*m_imgChapter, 1.f, 0.25f));
    else seq.AppendInterval(0.25f);
    seq.AppendInterval(0.1f);
    seq.AppendCallback([this] {
        if (m_effectItemSparkle) m_effectItemSparkle->Play();
    });
    seq.AppendInterval(0.5f);
    seq.OnComplete([this] {
        if (m_okButton) m_okButton->SetEnabled(true);
    });
}

void UiPd_NewChapter::OnDisable() {
    if (m_okButton) m_okButton->SetEnabled(false);
    if (m_imgNew) m_imgNew->SetLocalScale(engine::Vec3(0.f));
    if (m_imgChapter) m_imgChapter->SetLocalScale(engine::Vec3(0.f));
}
