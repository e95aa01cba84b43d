#pragma once
// Puts a level object back into its starting condition when a stage is entered or retried:
// place, angles, activity, materials and colours by type, and the player's own re-spawn.
// It records the starting place once, when the object first becomes active.
#include <cstdint>
#include <vector>

#include "common/eSwitchColor.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"

namespace engine {
class BoxCollider;
class Material;
}  // namespace engine
class PlayerManager;
class GolemManager;

class ResetPos : public engine::Component {
public:
    enum class eType : std::int32_t {
        Obstacle = 0,
        Monster = 1,
        Player = 2,
        GemOpen = 3,
        GemClose = 4,
        Switch = 5,
        Lever = 6,
        GolemFollow = 7,
        GolemPatrol = 8,
        Mine = 9,
        Prison = 10,
        None = 11,
    };

    static void Reflect(engine::TypeBuilder<ResetPos>& t);

    eType m_type = eType::None;
    engine::Vec3 m_originVec{0.f};
    engine::Vec3 m_originRotVec{0.f};
    bool m_isActive = true;
    bool m_isOpen = false;
    std::vector<engine::Material*> m_doorOpenMtrl;
    bool m_isClose = false;
    std::vector<engine::Material*> m_doorCloseMtrl;
    eSwitchColor m_switchColor = eSwitchColor::None;
    bool m_isRoofOn = false;
    std::vector<engine::BoxCollider*> m_colliderPrison;
    engine::BoxCollider* m_boxCollider = nullptr;
    PlayerManager* thePlayer = nullptr;
    GolemManager* theGolem = nullptr;

    void Awake() override;
    void ResetPosition();

private:
    void RestorePlace();
    void RestoreWorldAngles();
    void RestoreActivity();
    void SetGemMaterial(const std::vector<engine::Material*>& a_mtrl, bool a_first);
    void ResetGolem(int a_mode);
    void ResetPrison();
};
