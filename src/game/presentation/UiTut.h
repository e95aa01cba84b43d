#pragma once
// The first stage's trigger zone (walk into it, then rewind) and a small animator for hint
// graphics, chosen by m_uiType.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeRegistry.h"

namespace engine {
class Collider;
class GameObject;
}  // namespace engine

class UiTut : public engine::Component {
public:
    enum class eUiTut : std::int32_t { Default = 0, Great = 1, TutMoving = 2, TutTimeBack = 3, None = 4 };

    static void Reflect(engine::TypeBuilder<UiTut>& t);

    UiTut();

    eUiTut m_uiType = eUiTut::Default;
    bool m_tutComplete = false;
    // The rewind step is showing; the player's rewind end reads it.
    bool m_isTimebackTutOn = false;
    // Calls of ClearTimebackTut since creation (read by the player's tests).
    int m_timebackClearCount = 0;
    engine::GameObject* m_objWall = nullptr;
    engine::GameObject* m_objWall2 = nullptr;
    engine::GameObject* m_objTutUi = nullptr;

    void OnEnable() override;
    void OnDisable() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void LateUpdate() override;

    // Back to the movement step: routines stopped, both walls up, finish marker hidden.
    void ResetState();
    // A rewind ended on the first stage while the rewind step showed.
    void ClearTimebackTut();

    engine::Routine CorGreat();

private:
    // Movement hint and acknowledgement away, the rewind hint up; rewinds count from now.
    void ShowRewindStep();

    const engine::WaitForSeconds m_delayTimeGreat;
};
