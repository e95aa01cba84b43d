#pragma once
// The stage-building rules of golems, golem runs, monsters, mines and cannons, checked with the
// rest of a stage by StageValidator. Each broken rule is one line naming the stage, the object
// path and what is wrong.
#include <string>
#include <vector>

namespace engine {
class GameObject;
}

class EnemyStageRules {
public:
    // The enemy and cannon components on `o`; `stageHasNav` says whether the stage's map builds
    // a nav mesh (chasers need one).
    static void Check(const engine::GameObject& o, bool stageHasNav, const std::string& label,
                      std::vector<std::string>& out);
};
