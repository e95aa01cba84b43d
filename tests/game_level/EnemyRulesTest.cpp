// The validator's rules for enemies and cannons: a well-built stage passes, and each broken piece
// is named with its path and what is wrong.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "camera/CanonPlatform.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/World.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "flow/MapManager.h"
#include "flow/StageValidator.h"
#include "level/GolemCPI.h"
#include "level/GolemCPIManager.h"
#include "level/GolemFindArea.h"
#include "level/GolemManager.h"
#include "level/MineManager.h"

namespace {

// Ends every finding with a newline, so the number of newlines equals the number of findings and
// no findings give an empty string. The test below relies on both.
std::string Join(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
}

// SetUp wires a stage that meets the rules, Check runs the validator on it and returns the
// findings as text, and the test damages and repairs single links in between. The world is never
// ticked, so the validator sees the pieces exactly as they were wired.
class EnemyRulesTest : public ::testing::Test {
public:  // the cases below break and mend the stage through the fixture
    // Without a parent the object hangs directly under the stage, which gives the "/Stage/Name"
    // paths in the expected messages. The stage must therefore exist before the first call. Names
    // may repeat, as the markers and path points do.
    engine::GameObject& Obj(const std::string& name, engine::GameObject* parent = nullptr) {
        return world.scene().CreateObject(name, parent ? &parent->transform() : &stage->transform());
    }
    // A stage with a nav surface, a start point, a patrolling golem, a mine, a run and a cannon,
    // all built by the rules.
    void SetUp() override {
        stage = &world.scene().CreateObject("Stage");
        map = stage->AddComponent<MapManager>();
        // The golem rule follows this link: clearing it is reported even though the surface
        // component is still on the stage.
        map->m_navMeshSurface = stage->AddComponent<engine::NavMeshSurface>();
        Obj("Start").SetTag("PlayerStartPos");

        engine::GameObject& g = Obj("Golem");
        g.SetLayer(engine::LayerFromName("Monster"));
        g.AddComponent<engine::BoxCollider>();
        g.AddComponent<engine::Rigidbody>();
        g.AddComponent<engine::NavMeshAgent>()->SetEnabled(false);
        engine::GameObject& sight = Obj("Sight", &g);
        auto* sphere = sight.AddComponent<engine::SphereCollider>();
        sphere->isTrigger = true;
        golem = g.AddComponent<GolemManager>();
        // Sight and golem are tied both ways: the area points at its golem, and the golem points
        // at the area's sphere below.
        sight.AddComponent<GolemFindArea>()->theGolem = golem;
        golem->m_monsterType = eMonsterType::Patrol;
        // One waypoint is enough for a patrolling golem to pass.
        golem->m_tfPatrolPath = {&Obj("A").transform()};
        golem->m_colliderFindPlayer = sphere;
        golem->m_tfExclamationMark = &Obj("Mark", &g).transform();

        engine::GameObject& m = Obj("Mine");
        m.AddComponent<engine::Rigidbody>();
        mine = m.AddComponent<MineManager>();
        mine->m_mineType = eMonsterType::Mine;
        mine->m_mineDirType = eMineDir::Up;
        for (int i = 0; i < 4; ++i) mine->m_minePathObj.push_back(&Obj("Marker"));

        run = &Obj("Run");
        run->AddComponent<engine::BoxCollider>()->isTrigger = true;
        run->AddComponent<GolemCPIManager>();
        // These become children 0 and 1 of the run, so the sign added by a later case is child 2.
        for (int i = 0; i < 2; ++i) Obj("Runner", run).AddComponent<GolemCPI>();

        engine::GameObject& c = Obj("Cannon");
        c.AddComponent<engine::BoxCollider>()->isTrigger = true;
        cannon = c.AddComponent<CanonPlatform>();
        cannon->m_parabolaRoot = &Obj("Path", &c);
        // Three is the smallest point count the cannon rule accepts.
        for (int i = 0; i < 3; ++i) Obj("P", cannon->m_parabolaRoot);
        cannon->m_canonTf = &Obj("Barrel", &c).transform();
    }
    std::string Check() {
        std::vector<std::string> lines;
        StageValidator::ValidateStage(*stage, "Stage", lines);
        return Join(lines);
    }

    // Owns every object; the pointers below only borrow from it and are filled by SetUp.
    engine::World world;
    engine::GameObject* stage = nullptr;
    MapManager* map = nullptr;
    GolemManager* golem = nullptr;
    MineManager* mine = nullptr;
    engine::GameObject* run = nullptr;
    CanonPlatform* cannon = nullptr;
};

TEST_F(EnemyRulesTest, AWellBuiltStagePassesAndEachBreakIsNamed) {
    // The baseline has to be clean, or a later finding could not be put down to its break.
    EXPECT_EQ(Check(), "");
    struct Case {
        const char* what;
        std::function<void(EnemyRulesTest&)> breakIt;
        // Has to bring the stage back to passing, not to its earlier shape: the new exclamation
        // mark, for instance, hangs under the stage instead of the golem.
        std::function<void(EnemyRulesTest&)> mend;
        const char* expected;
    };
    // All cases share one stage and run in this order, each starting from what the previous mend
    // left. Two mends add instead of removing: the sign becomes a third runner, and the flight
    // path goes from 3 points to 4, which is reported, and then to 5, which is odd again.
    const Case cases[] = {
        {"patrol without waypoints", [](EnemyRulesTest& t) { t.golem->m_tfPatrolPath.clear(); },
         [](EnemyRulesTest& t) { t.golem->m_tfPatrolPath = {&t.Obj("B").transform()}; },
         "Stage: /Stage/Golem: a patrolling golem needs its waypoints"},
        {"golem without mark", [](EnemyRulesTest& t) { t.golem->m_tfExclamationMark = nullptr; },
         [](EnemyRulesTest& t) { t.golem->m_tfExclamationMark = &t.Obj("M").transform(); },
         "Stage: /Stage/Golem: a golem needs its exclamation mark"},
        {"no nav mesh", [](EnemyRulesTest& t) { t.map->m_navMeshSurface = nullptr; },
         [](EnemyRulesTest& t) { t.map->m_navMeshSurface = t.stage->GetComponent<engine::NavMeshSurface>(); },
         "Stage: /Stage/Golem: a golem chases over the nav mesh, but the stage's MapManager has no m_navMeshSurface"},
        {"three mine markers", [](EnemyRulesTest& t) { t.mine->m_minePathObj.pop_back(); },
         [](EnemyRulesTest& t) { t.mine->m_minePathObj.push_back(&t.Obj("Marker")); },
         "Stage: /Stage/Mine: a mine needs four direction markers in m_minePathObj (Right, Up, Left, Down); it has 3"},
        {"a run child that does not run", [](EnemyRulesTest& t) { t.Obj("Sign", t.run); },
         [](EnemyRulesTest& t) { t.run->transform().GetChild(2)->gameObject().AddComponent<GolemCPI>(); },
         "Stage: /Stage/Run: every child of a golem run must be a running golem (GolemCPI); child 2 \"Sign\" is not"},
        {"even flight path", [](EnemyRulesTest& t) { t.Obj("P", t.cannon->m_parabolaRoot); },
         [](EnemyRulesTest& t) { t.Obj("P", t.cannon->m_parabolaRoot); },
         "Stage: /Stage/Cannon: a cannon's flight path (m_parabolaRoot) needs an odd number of points, at least 3; it has 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.breakIt(*this);
        const std::string lines = Check();
        EXPECT_NE(lines.find(c.expected), std::string::npos) << lines;
        // Exactly one finding: a break must not set off a second rule as well.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1) << lines;
        c.mend(*this);
        // Stops a poor mend from leaking its finding into the next case.
        EXPECT_EQ(Check(), "");
    }
}

}  // namespace
