// The state dump names every field of the enemy and cannon components by its declared name, the
// run-time ones included (routine handles, waits built once, sequences).
#include <gtest/gtest.h>

#include "camera/CanonPlatform.h"
#include "engine/core/World.h"
#include "engine/scene/StateDump.h"
#include "level/GolemCPI.h"
#include "level/GolemCPIManager.h"
#include "level/GolemFindArea.h"
#include "level/GolemManager.h"
#include "level/MineManager.h"
#include "level/MinePathFade.h"
#include "level/MonsterManager.h"
#include "player/PlayerManager.h"

// Builds one object per enemy, mine, cannon and player component, runs a single frame, dumps the
// whole world to JSON and then works on that dump alone. A table pairs each object's path with its
// component type and field names, and the loop looks every name up. The last part reads a few
// values from the same dump to pin the defaults and the way enums, vectors and waits are written.
TEST(EnemyDump, EveryDeclaredFieldIsInTheDump) {
    engine::World world;
    engine::Scene& s = world.scene();
    s.CreateObject("Golem").AddComponent<GolemManager>();
    s.CreateObject("Sight").AddComponent<GolemFindArea>();
    s.CreateObject("Runner").AddComponent<GolemCPI>();
    s.CreateObject("Run").AddComponent<GolemCPIManager>();
    s.CreateObject("Monster").AddComponent<MonsterManager>();
    s.CreateObject("Mine").AddComponent<MineManager>();
    s.CreateObject("Marker").AddComponent<MinePathFade>();
    s.CreateObject("Cannon").AddComponent<CanonPlatform>();
    s.CreateObject("Player").AddComponent<PlayerManager>();
    // Work the components put off until their first frame has to be done before the state is
    // written out.
    world.Tick(1.f / 60.f);
    const engine::Json dump = engine::StateDump::Dump(world);
    struct Case {
        const char* object;
        const char* type;
        std::vector<const char*> fields;
    };
    // The path is a slash and the name given to CreateObject; all nine objects are roots, so no
    // path has a second part.
    const Case cases[] = {
        {"/Golem", "GolemManager",
         {"m_monsterType", "m_tfPatrolPath", "m_moveSpeed", "m_colliderFindPlayer", "m_tfExclamationMark",
          "m_tfOriginMark", "m_originMoveSpeed", "m_pos", "thePlayer", "m_navMeshAgent", "m_rigid", "m_collider",
          "m_corFollowing", "m_isFollowing", "m_delayTime0", "m_seq"}},
        {"/Sight", "GolemFindArea", {"theGolem", "m_colliderFindPlayer"}},
        {"/Runner", "GolemCPI", {"m_moveSpeed", "m_canMove", "m_rigid"}},
        {"/Run", "GolemCPIManager", {"m_golemCPI", "m_tfExclamationMark", "m_boxCollider", "m_seq"}},
        {"/Monster", "MonsterManager",
         {"m_monsterType", "m_mineDirType", "m_moveSpeed", "m_canMove", "m_minePathObj", "m_patrolPathTf",
          "m_mineAppearEffect", "m_pos", "thePlayer", "m_followCoroutine", "m_mineCoroutine", "m_agent", "m_rigid",
          "m_delayTime2", "m_delayTime"}},
        {"/Mine", "MineManager",
         {"m_mineType", "m_mineDirType", "m_canMove", "m_minePathObj", "m_mineAppearEffect", "m_mineCoroutine",
          "m_rigid", "m_delayTime0", "m_timeCheck"}},
        {"/Marker", "MinePathFade", {"m_meshRdr"}},
        {"/Cannon", "CanonPlatform",
         {"m_platformRdr", "m_platformMtrl", "m_parabolaRoot", "m_speed", "m_canonSlider", "m_canonTf",
          "m_canonScale", "m_canonShootEffect", "m_corCanon", "m_delayTime1", "m_delayTime2", "m_delayTime3",
          "thePlayer", "m_boxCollider", "m_canonShootEffectTf"}},
        {"/Player", "PlayerManager", {"m_parabolaController", "m_isOnCanon"}},
    };
    for (const Case& c : cases) {
        const engine::Json* o = engine::StateDump::FindObject(dump, c.object);
        // Object and component are asserted because the next lines dereference them. Fields use
        // EXPECT, so one run lists every missing name.
        ASSERT_NE(o, nullptr) << c.object;
        const engine::Json* comp = engine::StateDump::FindComponent(*o, c.type);
        ASSERT_NE(comp, nullptr) << c.type;
        // Only the key has to exist: a field that is null or empty in this bare scene still
        // passes.
        for (const char* f : c.fields) EXPECT_TRUE(comp->contains(f)) << c.type << "." << f;
    }
    // Defaults and built-once waits as the game gives them.
    const engine::Json& golem = *engine::StateDump::FindComponent(*engine::StateDump::FindObject(dump, "/Golem"), "GolemManager");
    EXPECT_EQ(golem["m_monsterType"], int(eMonsterType::None)) << "enum names are registered by the game, not here";
    // A vector is dumped as an array in x, y, z order. No mark is assigned here, so this is the
    // field's own default.
    EXPECT_EQ(golem["m_tfOriginMark"], engine::Json::array({0.0, 2.0, 0.0}));
    // A wait appears as its plain length in seconds.
    EXPECT_EQ(golem["m_delayTime0"], 1.0);
    // Safe to dereference without a check, since the loop has already asserted this object and
    // component.
    const engine::Json& cannon = *engine::StateDump::FindComponent(*engine::StateDump::FindObject(dump, "/Cannon"), "CanonPlatform");
    EXPECT_EQ(cannon["m_speed"], 150.0);
    EXPECT_EQ(cannon["m_delayTime3"], 2.0);
    const engine::Json& monster = *engine::StateDump::FindComponent(*engine::StateDump::FindObject(dump, "/Monster"), "MonsterManager");
    EXPECT_EQ(monster["m_moveSpeed"], 2.0);
    // Exact comparison works because 1.5, like the other expected numbers, has an exact binary
    // form.
    EXPECT_EQ(monster["m_delayTime"], 1.5);
}
