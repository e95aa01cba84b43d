#pragma once
// A pointing hand that walks through its points, one every 0.2 s, round and round while shown.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeRegistry.h"

namespace engine {
class RectTransform;
}  // namespace engine

class UiPd_Mobius : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<UiPd_Mobius>& t);

    UiPd_Mobius();

    engine::RectTransform* m_rtfHand = nullptr;
    std::vector<engine::RectTransform*> m_rtfHandPoint;
    engine::RectTransform* m_rtfHandStartPos = nullptr;

    void OnEnable() override;
    void OnDisable() override;

    engine::Routine CorMobius();

private:
    const engine::WaitForSeconds m_delayTime;
};
