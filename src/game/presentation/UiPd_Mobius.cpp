#include "presentation/UiPd_Mobius.h"

#include "engine/platform/Log.h"
#include "engine/tween/Tween.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTweens.h"

void UiPd_Mobius::Reflect(engine::TypeBuilder<UiPd_Mobius>& t) {
    t.Field("m_rtfHand", &UiPd_Mobius::m_rtfHand)
        .Field("m_rtfHandPoint", &UiPd_Mobius::m_rtfHandPoint)
        .Field("m_rtfHandStartPos", &UiPd_Mobius::m_rtfHandStartPos)
        .RoutineMethod("CorMobius", &UiPd_Mobius::CorMobius);
}

UiPd_Mobius::UiPd_Mobius() : m_delayTime(0.2f) {}

void UiPd_Mobius::OnEnable() {
    // Without a hand or a single point the chain would restart itself without ever waiting.
    if (!m_rtfHand || m_rtfHandPoint.empty()) {
        engine::log::Warning("UiPd_Mobius on \"" + gameObject().name() + "\": no hand or no points; the hand stays put");
        return;
    }
    StartCoroutine("CorMobius");
}

void UiPd_Mobius::OnDisable() {
    StopCoroutine("CorMobius");
    if (!m_rtfHand) return;
    // The last step's move would otherwise carry the hand off its rest again.
    engine::DOKill(m_rtfHand);
    if (m_rtfHandStartPos) m_rtfHand->SetAnchoredPosition3D(m_rtfHandStartPos->anchoredPosition3D());
}

engine::Routine UiPd_Mobius::CorMobius() {
    for (std::size_t i = 0;; ++i) {
        if (i >= m_rtfHandPoint.size()) {
            StartCoroutine("CorMobius");
            co_return;
        }
        if (m_rtfHandPoint[i])
            engine::DOAnchorPos3D(*m_rtfHand, m_rtfHandPoint[i]->anchoredPosition3D(), 0.2f).SetEase(engine::Ease::Linear);
        co_await m_delayTime;
    }
}
