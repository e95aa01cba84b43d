#pragma once
// A golem run: the trigger volume whose children are a row of golems. The player walking in
// pops up the exclamation marks; half a second later the golems set off one after another,
// half a second apart, all along world -X.
//
// The level reset re-arms the run (ResetRun, called by the group's ResetPos): a retry or a
// return to the stage plays the set piece again instead of finding the golems gone or already
// running.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeRegistry.h"
#include "engine/tween/Tween.h"

namespace engine {
class BoxCollider;
class Collider;
class Transform;
}  // namespace engine
class GolemCPI;

class GolemCPIManager : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<GolemCPIManager>& t);

    GolemCPIManager();

    std::vector<GolemCPI*> m_golemCPI;
    std::vector<engine::Transform*> m_tfExclamationMark;
    engine::BoxCollider* m_boxCollider = nullptr;
    engine::Sequence m_seq;
    engine::WaitForSeconds m_delayTime0;

    void Awake() override;
    void Start() override;
    void OnTriggerEnter(engine::Collider& a_other) override;

    // Trigger on, marks back where they were authored, every golem stopped and still.
    void ResetRun();

private:
    engine::Routine CorGolemMove();
    std::vector<engine::Vec3> m_originMarkPos;
    std::vector<engine::Sequence> m_markSeq;  // every mark's pop, for the reset
    engine::Coroutine m_corGolemMove;
};
