// The state dump of the enemy and cannon components gives their defaults and built-once waits as
// the game sets them. (That every declared field is dumped and reloads is covered for all types
// by tests/registry.)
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

// Builds one object for each component type in a bare world, runs a single frame and compares a
// few dumped values. The objects get no references, so each component also has to get through that
// frame with its fields empty.
TEST(EnemyDump, DefaultsAndBuiltOnceWaitsAreDumpedAsTheGameSetsThem) {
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
    // The waits are created by the components while they run, so the dump is taken after a frame.
    world.Tick(1.f / 60.f);
    const engine::Json dump = engine::StateDump::Dump(world);
    // The lookups below dereference their results, so these asserts stop the test with the missing
    // path instead of a null pointer.
    for (const char* path : {"/Golem", "/Cannon", "/Monster"}) ASSERT_NE(engine::StateDump::FindObject(dump, path), nullptr) << path;
    const engine::Json& golem = *engine::StateDump::FindComponent(*engine::StateDump::FindObject(dump, "/Golem"), "GolemManager");
    // Without registered names the enum is dumped as its number, which is why the expected value
    // is cast to int.
    EXPECT_EQ(golem["m_monsterType"], int(eMonsterType::None)) << "enum names are registered by the game, not here";
    EXPECT_EQ(golem["m_tfOriginMark"], engine::Json::array({0.0, 2.0, 0.0}));
    // A wait is dumped as its length in seconds.
    EXPECT_EQ(golem["m_delayTime0"], 1.0);
    const engine::Json& cannon = *engine::StateDump::FindComponent(*engine::StateDump::FindObject(dump, "/Cannon"), "CanonPlatform");
    EXPECT_EQ(cannon["m_speed"], 150.0);
    EXPECT_EQ(cannon["m_delayTime3"], 2.0);
    const engine::Json& monster = *engine::StateDump::FindComponent(*engine::StateDump::FindObject(dump, "/Monster"), "MonsterManager");
    EXPECT_EQ(monster["m_moveSpeed"], 2.0);
    EXPECT_EQ(monster["m_delayTime"], 1.5);
}
