#pragma once
// A mine: hidden until a switch or lever brings it in (Active). It pops in with an effect,
// blinks the marker of its direction and, two seconds later, shoots off along that direction,
// gaining speed every frame for about five seconds before it coasts. The level reset hides it.
#include <vector>

#include "common/eMineDir.h"
#include "common/eMonsterType.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeRegistry.h"

namespace engine {
class GameObject;
class ParticleSystem;
class Rigidbody;
}  // namespace engine

class MineManager : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<MineManager>& t);

    MineManager();

    // ---- stage data, in declaration order ----
    eMonsterType m_mineType = eMonsterType::None;
    eMineDir m_mineDirType = eMineDir::None;
    bool m_canMove = false;
    std::vector<engine::GameObject*> m_minePathObj;
    engine::ParticleSystem* m_mineAppearEffect = nullptr;

    // ---- run time ----
    engine::Coroutine m_mineCoroutine;
    engine::Rigidbody* m_rigid = nullptr;
    engine::WaitForSeconds m_delayTime0;
    // Push time used so far; only the end of a full push clears it.
    float m_timeCheck = 0.f;

    void Awake() override;

    // Called right after the mine's object was activated by a switch or lever.
    void Active();
    // Still, kinematic and hidden again (the level reset, after it restored place and activity).
    void Reset();

private:
    engine::Routine CorMineMove();
};
