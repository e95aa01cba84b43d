#pragma once
// The rewind clock above the character: it pops in when the rewind is armed, follows the
// character, and when the playback begins plays its sounds, spins its hands, fades and hides.
#include "engine/core/WorldLocal.h"
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeRegistry.h"

namespace engine {
class SpriteRenderer;
class Transform;
}  // namespace engine
class PlayerManager;

class TimeSpriteProduction : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<TimeSpriteProduction>& t);

    TimeSpriteProduction();

    static inline engine::WorldLocal<TimeSpriteProduction*> uniqueInstance{nullptr};

    // Degrees each hand turns per frame of a rewind.
    float m_hourTime = 0.f;
    float m_minTime = 0.f;
    std::vector<engine::SpriteRenderer*> m_spriteRdr;
    engine::Transform* m_hourTf = nullptr;
    engine::Transform* m_minTf = nullptr;
    PlayerManager* thePlayer = nullptr;
    engine::Coroutine m_timeBack;
    engine::Coroutine m_color;
    engine::Coroutine m_hour;
    engine::Coroutine m_min;
    engine::WaitForSeconds m_timeDelay;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    void SetActive(bool a_active);
    void StartTimeBack();

    engine::Routine CorTimeBack();
    engine::Routine CorTimeColor();
    engine::Routine CorHour();
    engine::Routine CorMin();

private:
    void FadeSprites(float a_alpha);
};
