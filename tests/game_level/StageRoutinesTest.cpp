// The two timed routines a switch or lever starts: doors, stands, the prison, golems and mines,
// each list paced by its own waits, and StopCoroute ending them early.
#include <gtest/gtest.h>

#include "LevelStage.h"
#include "engine/core/Layers.h"
#include "level/GolemManager.h"
#include "level/HideWhenSunk.h"
#include "level/MineManager.h"

using engine::Vec3;
using Type = ObstacleManager::eObstacleType;

// Shared base for the timing tests. Press fires the trigger without letting time pass after it, so
// the Step calls that follow add up to the time since the press, and each check can sit just
// before or just after a wait ends.
class StageRoutinesTest : public LevelStage {
protected:
    // The player's contact, delivered straight to the switch so that waits are timed from here.
    void Press(ObstacleManager& o) {
        Step(1.f / 60.f);  // the switch has had its first frame
        // Calls the handler directly, so no physics contact is involved and the position of the
        // switch does not matter. Touch would use up 0.05 s here and shift every time below.
        o.OnTriggerEnter(*player->GetComponent<engine::BoxCollider>());
    }
    float LocalY(const engine::GameObject& o) const { return o.transform().localPosition().y; }
    // Compares world positions, so an effect and its place may have different parents.
    void ExpectAt(const engine::ParticleSystem& e, const engine::GameObject& place) {
        const Vec3 a = e.transform().position(), b = place.transform().position();
        EXPECT_NEAR(glm::distance(a, b), 0.f, 1e-4f) << e.name() << " should be at " << place.name();
    }
};

// Doors start at 0, 0.25 and 0.5 s. Effects and places do not advance together: door 2 takes door
// 0's effects but door 1's places, and the fifth place stays without an effect. The checks fall at
// 0, 0.2, 0.3 and 0.55 s, on either side of those starts.
TEST_F(StageRoutinesTest, DoorEffectsGoInPairsByDoorIndex) {
    ObstacleManager& sw = AddObstacle("Switch", Type::SwitchOpen);
    std::vector<engine::GameObject*> places;
    for (int i = 0; i < 5; ++i) places.push_back(&Make("Place" + std::to_string(i), Vec3(100.f + 10.f * i, 0.f, 0.f)));
    std::vector<engine::ParticleSystem*> effects;
    for (int i = 0; i < 4; ++i) effects.push_back(&AddEffect("Effect" + std::to_string(i)));
    for (int i = 0; i < 3; ++i) sw.m_openDoorObj.push_back(&Make("Door" + std::to_string(i), Vec3(0.f, 0.f, 40.f + i)));
    for (auto* p : places) sw.m_doorOpenTf.push_back(&p->transform());
    sw.m_doorOpenEffect = effects;

    Press(sw);
    // Door 0: effects 0 and 1 at places 0 and 1.
    ExpectAt(*effects[0], *places[0]);
    ExpectAt(*effects[1], *places[1]);
    EXPECT_TRUE(effects[0]->isPlaying());
    EXPECT_TRUE(effects[1]->isPlaying());
    EXPECT_FALSE(effects[2]->isPlaying());
    EXPECT_TRUE(SlotPlaying(3));
    Step(0.2f);
    EXPECT_FALSE(effects[2]->isPlaying()) << "door 1 waits 0.25 s";
    EXPECT_NEAR(LocalY(*sw.m_openDoorObj[1]), 0.f, 1e-5f);

    // Door 1: effects 2 and 3 at places 2 and 3.
    Step(0.1f);
    ExpectAt(*effects[2], *places[2]);
    ExpectAt(*effects[3], *places[3]);
    EXPECT_TRUE(effects[3]->isPlaying());
    EXPECT_LT(LocalY(*sw.m_openDoorObj[1]), 0.f);
    // Still at door 0's place at 0.3 s. The same effect moves on only when door 2 claims it at 0.5
    // s.
    ExpectAt(*effects[0], *places[0]);

    // Door 2: effects 0 and 1 again, now at places 2 and 3.
    Step(0.25f);
    ExpectAt(*effects[0], *places[2]);
    ExpectAt(*effects[1], *places[3]);

    // Now 1.15 s after the press. The last door has had 0.65 s, enough for its whole way down to
    // -1.2.
    Step(0.6f);
    for (auto* door : sw.m_openDoorObj) EXPECT_NEAR(LocalY(*door), -1.2f, 1e-4f) << door->name();
}

// Both effect lists stay empty here. The door routine must skip the effects without skipping the
// sound or the movement.
TEST_F(StageRoutinesTest, DoorsWithoutEffectsStillSinkAndSound) {
    ObstacleManager& sw = AddObstacle("Switch", Type::SwitchOpen);
    engine::GameObject& door = Make("Door", Vec3(0.f, 0.f, 40.f));
    sw.m_openDoorObj = {&door};
    Press(sw);
    EXPECT_TRUE(SlotPlaying(3));
    Step(0.5f);
    EXPECT_NEAR(LocalY(door), -1.2f, 1e-4f);
}

// One stand rises at a time, 0.5 s each. The sound and the effect come when a stand arrives, and
// stand i shows effect i - 1, so three stands need two effects and the first shows none. The
// puzzle flag changes only which slot plays.
TEST_F(StageRoutinesTest, RaisedStandsComeHalfASecondApartWithSoundAndLaggingEffects) {
    struct Case {
        bool puzzle;
        int slot;
        int otherSlot;
    };
    for (Case c : {Case{false, 10, 11}, Case{true, 11, 10}}) {
        SCOPED_TRACE(c.puzzle ? "puzzle" : "plain");
        // Silences what the first round left playing. Otherwise its slot 10 could still be heard
        // in the puzzle round, where that slot must be quiet.
        for (auto* s : slots) s->Stop();
        ObstacleManager& sw = AddObstacle("Switch", Type::SwitchOpen);
        sw.m_isPuszzle = c.puzzle;
        // The local height at which stands stop, not a distance: they start at -20 and all end at
        // 0.5.
        sw.m_appearY = 0.5f;
        std::vector<engine::GameObject*> stands;
        for (int i = 0; i < 3; ++i) {
            engine::GameObject& s = Make("Stand" + std::to_string(i), Vec3(10.f * i, -20.f, 60.f));
            s.SetActive(false);
            stands.push_back(&s);
        }
        sw.m_appearStandObj = stands;
        engine::ParticleSystem& e0 = AddEffect("StandEffect0");
        engine::ParticleSystem& e1 = AddEffect("StandEffect1");
        sw.m_appearStandEffect = {&e0, &e1};

        Press(sw);
        EXPECT_TRUE(stands[0]->activeSelf());
        EXPECT_FALSE(stands[1]->activeSelf());
        Step(0.4f);
        EXPECT_FALSE(SlotPlaying(c.slot)) << "the sound comes when the stand is up";
        EXPECT_FALSE(stands[1]->activeSelf());
        // 0.6 s after the press, so stand 0 arrived 0.1 s ago. The next two steps check at 1.1 and
        // 1.6 s, again 0.1 s after an arrival.
        Step(0.2f);
        // Stand 0 is up: its sound, no effect of its own; stand 1 is on its way.
        EXPECT_NEAR(LocalY(*stands[0]), 0.5f, 1e-4f);
        EXPECT_TRUE(SlotPlaying(c.slot));
        EXPECT_FALSE(SlotPlaying(c.otherSlot));
        EXPECT_FALSE(e0.isPlaying());
        EXPECT_TRUE(stands[1]->activeSelf());
        EXPECT_FALSE(stands[2]->activeSelf());
        Step(0.5f);
        EXPECT_TRUE(e0.isPlaying()) << "stand 1 shows effect 0";
        EXPECT_FALSE(e1.isPlaying());
        EXPECT_TRUE(stands[2]->activeSelf());
        Step(0.5f);
        EXPECT_TRUE(e1.isPlaying()) << "stand 2 shows effect 1";
        for (auto* s : stands) EXPECT_NEAR(LocalY(*s), 0.5f, 1e-4f) << s->name();
        // The routine must end with its last stand; a wait left over after the list would keep it
        // running here.
        EXPECT_FALSE(world.routines().IsRunning(sw.m_ObsCoroutine));
    }
}

// Each stand changes layer as its fall begins, at 0, 0.1 and 0.2 s. The fall takes 10 s down to
// -1000, and the object is switched off at the end, so the stands vanish in the order they left.
TEST_F(StageRoutinesTest, DroppedStandsLeaveATenthApartOntoTheBridgeLayerAndVanishWhenDown) {
    ObstacleManager& sw = AddObstacle("Switch", Type::SwitchOpen);
    const int obstacle = engine::LayerFromName("Obstacle");
    std::vector<engine::GameObject*> stands;
    for (int i = 0; i < 3; ++i) {
        engine::GameObject& s = Make("Drop" + std::to_string(i), Vec3(10.f * i, 0.f, -60.f));
        s.SetLayer(obstacle);
        auto* body = s.AddComponent<engine::Rigidbody>();
        body->isKinematic = true;
        sw.m_disappearStandObj.push_back(body);
        stands.push_back(&s);
    }
    Press(sw);
    EXPECT_EQ(stands[0]->layer(), engine::LayerFromName("Bridge"));
    EXPECT_EQ(stands[1]->layer(), obstacle);
    Step(0.12f);
    EXPECT_EQ(stands[1]->layer(), engine::LayerFromName("Bridge"));
    EXPECT_EQ(stands[2]->layer(), obstacle);
    Step(0.1f);
    EXPECT_EQ(stands[2]->layer(), engine::LayerFromName("Bridge"));

    // At 10.1 s stand 0 is done and stand 2 has until 10.2 s. Stand 1 ends right at this moment,
    // so it is left out of the check; the next step goes past all three.
    Step(9.88f);  // 10.1 s after the press
    EXPECT_FALSE(stands[0]->activeSelf());
    EXPECT_NEAR(LocalY(*stands[0]), -1000.f, 1e-2f);
    EXPECT_TRUE(stands[2]->activeSelf()) << "each stand goes when its own fall ends";
    Step(0.3f);
    for (auto* s : stands) EXPECT_FALSE(s->activeSelf()) << s->name();
}

// Closing is the opening run backwards in height, from -1.2 up to 1, with the same 0.25 s between
// doors. At 0.2 s the first door is moving and the second has not begun; by 1.4 s both are shut.
TEST_F(StageRoutinesTest, CloseDoorsRiseShutAQuarterSecondApart) {
    ObstacleManager& sw = AddObstacle("CloseSwitch", Type::SwitchClose);
    engine::GameObject& d0 = Make("Door0", Vec3(0.f, -1.2f, 50.f));
    engine::GameObject& d1 = Make("Door1", Vec3(5.f, -1.2f, 50.f));
    sw.m_closeDoorObj = {&d0, &d1};
    Press(sw);
    EXPECT_TRUE(SlotPlaying(3));
    Step(0.2f);
    EXPECT_GT(LocalY(d0), -1.2f);
    EXPECT_NEAR(LocalY(d1), -1.2f, 1e-5f);
    Step(1.2f);
    EXPECT_NEAR(LocalY(d0), 1.f, 1e-4f);
    EXPECT_NEAR(LocalY(d1), 1.f, 1e-4f);
}

// A door lying open in the floor is not drawn (no coloured strip across the path); one that
// stands shut, or is on its way, is. Its collider is never touched.
TEST_F(StageRoutinesTest, OpenDoorsVanishIntoTheFloorAndShutOnesShow) {
    engine::Material doorMtrl;
    // Builds a door with a renderer on itself and another on a child, so that hiding only the
    // door's own mesh would be noticed. The start height decides its state: 1 is shut, -1.2 is
    // open.
    auto door = [&](const std::string& name, float y) -> engine::GameObject& {
        engine::GameObject& d = Make(name, Vec3(0.f, y, 60.f));
        AddRenderer(d, {&doorMtrl});
        AddRenderer(Make(name + "Trim", Vec3(0.f, 1.f, 0.f), &d), {&doorMtrl});
        d.AddComponent<engine::BoxCollider>();
        d.AddComponent<HideWhenSunk>();
        return d;
    };
    // Fails if only some of the renderers are on, then reports whether the door can be seen. Both
    // drawing states are therefore checked as a whole on each call.
    auto shown = [](engine::GameObject& d) {
        std::vector<engine::MeshRenderer*> rdr;
        d.GetComponentsInChildren(rdr, true);
        int on = 0;
        for (auto* r : rdr) on += r->enabled() ? 1 : 0;
        EXPECT_TRUE(on == 0 || on == int(rdr.size())) << d.name() << ": the door shows whole or not at all";
        return on > 0;
    };
    engine::GameObject& sinking = door("Sinking", 1.f);
    engine::GameObject& rising = door("Rising", -1.2f);
    ObstacleManager& open = AddObstacle("OpenSwitch", Type::SwitchOpen);
    open.m_openDoorObj = {&sinking};
    ObstacleManager& close = AddObstacle("CloseSwitch", Type::SwitchClose, Vec3(30.f, 0.f, 0.f));
    close.m_closeDoorObj = {&rising};
    Step(1.f / 60.f);
    EXPECT_TRUE(shown(sinking));
    EXPECT_FALSE(shown(rising)) << "a door waiting in the floor is not a strip on it";

    Press(open);
    // This Press also steps one frame, so the sinking door is 1/60 s ahead of the rising one. The
    // 0.15 s that follow still catch both in motion.
    Press(close);
    Step(0.15f);
    EXPECT_TRUE(shown(sinking)) << "still on its way down";
    EXPECT_TRUE(shown(rising)) << "on its way up";
    Step(1.2f);
    EXPECT_NEAR(LocalY(sinking), -1.2f, 1e-4f);
    EXPECT_NEAR(LocalY(rising), 1.f, 1e-4f);
    EXPECT_FALSE(shown(sinking)) << "open: gone into the floor";
    EXPECT_TRUE(shown(rising));
    // Only the drawing is switched off. The sunk door keeps its collider, so hiding must not be
    // done by deactivating the object.
    EXPECT_TRUE(sinking.GetComponent<engine::BoxCollider>()->enabled());

    // The level reset puts both back at once; the look follows in the same frame.
    sinking.transform().SetLocalPosition(Vec3(0.f, 1.f, 60.f));
    rising.transform().SetLocalPosition(Vec3(0.f, -1.2f, 60.f));
    Step(1.f / 60.f);
    EXPECT_TRUE(shown(sinking));
    EXPECT_FALSE(shown(rising));
}

// The switch is given nothing but the prison's transform. The bars, the roof and the two parts are
// reached from there, and all of them start switched off, so each check on them shows what the
// routine turned on.
class PrisonTest : public StageRoutinesTest {
protected:
    void SetUp() override {
        StageRoutinesTest::SetUp();
        // The holder is 5 units up, so local and world heights differ.
        engine::GameObject& holder = Make("Holder", Vec3(0.f, 5.f, 80.f));
        prison = &Make("Prison", Vec3(0.f), &holder);
        for (int i = 0; i < 2; ++i) {
            auto* bar = prison->AddComponent<engine::BoxCollider>();
            bar->SetEnabled(false);
            bars.push_back(bar);
        }
        roof = &Make("Roof", Vec3(0.f, 30.f, 0.f), prison);
        part1 = &Make("Part1", Vec3(0.f), prison);
        part2 = &Make("Part2", Vec3(0.f), prison);
        for (auto* c : {roof, part1, part2}) c->SetActive(false);
        sw = &AddObstacle("Switch", Type::SwitchOpen);
        sw->m_tfPrision = &prison->transform();
    }
    engine::GameObject* prison = nullptr;
    engine::GameObject *roof = nullptr, *part1 = nullptr, *part2 = nullptr;
    std::vector<engine::BoxCollider*> bars;
    ObstacleManager* sw = nullptr;
};

// The target is the local height plus m_moveY, used as a world height: 0 + 17 = 17. The prison
// starts at world height 5 because of its holder, so it rises 12 units; adding to the world height
// would give 22. The roof and part 2 come on after the rise, and the roof then drops from local 30
// to 10.
TEST_F(PrisonTest, PrisonRisesToAWorldHeightTakenFromItsLocalOneThenDropsItsRoof) {
    // Read before any step and not set by the test, so 17 is the value a new obstacle starts with.
    EXPECT_FLOAT_EQ(sw->m_moveY, 17.f);
    Press(*sw);
    EXPECT_TRUE(SlotPlaying(13));
    for (auto* bar : bars) EXPECT_TRUE(bar->enabled());
    Step(0.3f);
    EXPECT_NEAR(prison->transform().position().y, 17.f, 1e-4f);
    EXPECT_TRUE(roof->activeSelf());
    EXPECT_TRUE(part2->activeSelf());
    EXPECT_FALSE(part1->activeSelf());
    Step(0.5f);
    EXPECT_NEAR(LocalY(*roof), 10.f, 1e-4f);
    Step(1.3f);
    EXPECT_TRUE(part1->activeSelf()) << "2 s after the rise began";
}

// The flag takes out the roof and part 2 together, but not the wait: part 1 is still off at 1 s
// and on at 2.1 s.
TEST_F(PrisonTest, WithoutTheRoofPartOneStillComesOnAfterTwoSeconds) {
    sw->m_prisonRoofAcitve = false;
    Press(*sw);
    Step(1.0f);
    EXPECT_FALSE(roof->activeSelf());
    EXPECT_FALSE(part2->activeSelf());
    EXPECT_NEAR(LocalY(*roof), 30.f, 1e-5f);
    EXPECT_FALSE(part1->activeSelf());
    Step(1.1f);
    EXPECT_TRUE(part1->activeSelf());
}

// Here the stop must also freeze the movement itself, unlike the doors below, which finish their
// way. The 2.5 s step goes past the 2 s mark at which part 1 would have come on.
TEST_F(PrisonTest, StopCorouteHaltsThePrisonAndItsSequence) {
    Press(*sw);
    Step(0.1f);
    sw->StopCoroute();
    const float heldAt = prison->transform().position().y;
    EXPECT_GT(heldAt, 5.f);
    EXPECT_LT(heldAt, 17.f);
    Step(2.5f);
    EXPECT_FLOAT_EQ(prison->transform().position().y, heldAt);
    EXPECT_FALSE(roof->activeSelf());
    EXPECT_FALSE(part1->activeSelf());
}

// Stopped at 0.3 s, between the starts of door 1 at 0.25 s and door 2 at 0.5 s. The stand shows
// that the cut reaches past the current list: stands wait for the doors to be through, so it must
// stay inactive too.
TEST_F(StageRoutinesTest, StopCorouteInTheMiddleOfADoorListLeavesTheLaterDoors) {
    ObstacleManager& sw = AddObstacle("Switch", Type::SwitchOpen);
    for (int i = 0; i < 3; ++i) sw.m_openDoorObj.push_back(&Make("Door" + std::to_string(i), Vec3(0.f, 0.f, 40.f + i)));
    engine::GameObject& stand = Make("Stand", Vec3(0.f, -20.f, 60.f));
    stand.SetActive(false);
    sw.m_appearStandObj = {&stand};
    Press(sw);
    Step(0.3f);  // door 1 has started
    sw.StopCoroute();
    EXPECT_FALSE(world.routines().IsRunning(sw.m_ObsCoroutine));
    EXPECT_FALSE(world.routines().IsRunning(sw.m_ObsCoroutine2));
    Step(1.f);
    // Tweens already started run to their end; nothing later starts.
    EXPECT_NEAR(LocalY(*sw.m_openDoorObj[0]), -1.2f, 1e-4f);
    EXPECT_NEAR(LocalY(*sw.m_openDoorObj[1]), -1.2f, 1e-4f);
    EXPECT_NEAR(LocalY(*sw.m_openDoorObj[2]), 0.f, 1e-5f);
    EXPECT_FALSE(stand.activeSelf());
}

// With no doors listed there is nothing to wait for, so all of this must have happened by the time
// Press returns; no Step follows it.
TEST_F(StageRoutinesTest, GolemsAndMinesAreActivatedAndWokenWithoutWaiting) {
    ObstacleManager& sw = AddObstacle("Switch", Type::SwitchOpen);
    std::vector<engine::GameObject*> sleeping;
    for (int i = 0; i < 2; ++i) {
        engine::GameObject& g = Make("Golem" + std::to_string(i), Vec3(0.f, 0.f, 90.f + i));
        g.SetActive(false);
        sw.m_golemMgr.push_back(g.AddComponent<GolemManager>());
        sleeping.push_back(&g);
    }
    engine::GameObject& m = Make("Mine", Vec3(0.f, 0.f, 95.f));
    m.SetActive(false);
    sw.m_mineMgr.push_back(m.AddComponent<MineManager>());
    // Set to Patrol so that a routine which forced some other mode on waking golems would be
    // caught.
    sw.m_golemMgr[1]->m_monsterType = eMonsterType::Patrol;

    Press(sw);
    for (auto* g : sleeping) EXPECT_TRUE(g->activeSelf()) << g->name();
    for (GolemManager* g : sw.m_golemMgr) EXPECT_TRUE(g->m_isFollowing) << "the chase started";
    EXPECT_EQ(sw.m_golemMgr[1]->m_monsterType, eMonsterType::Patrol) << "the mode is not changed here";
    EXPECT_TRUE(m.activeSelf());
    EXPECT_TRUE(sw.m_mineMgr[0]->m_canMove) << "the mine was released";
}

// Even a list of one door is followed by its 0.25 s wait: the golem sleeps right after the press
// and is awake at 0.3 s. Using a lever shows that it runs the same routine as an open switch.
TEST_F(StageRoutinesTest, GolemsWakeAfterTheDoorList) {
    ObstacleManager& sw = AddObstacle("Lever", Type::Lever);
    sw.m_openDoorObj = {&Make("Door", Vec3(0.f, 0.f, 40.f))};
    engine::GameObject& g = Make("Golem", Vec3(0.f, 0.f, 90.f));
    g.SetActive(false);
    sw.m_golemMgr = {g.AddComponent<GolemManager>()};
    Press(sw);
    EXPECT_FALSE(g.activeSelf());
    Step(0.3f);
    EXPECT_TRUE(g.activeSelf());
    EXPECT_TRUE(sw.m_golemMgr[0]->m_isFollowing);
}
