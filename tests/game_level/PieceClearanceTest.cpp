// Stage pieces rising into the character: a block or a door pushes it off to free floor at its
// own height (toward the switch or lever that raised it first), never onto its top, over a wall or
// into the void; a cage's bars rising through it leave a character that stood inside the ring in
// the cage. Small stages built like the shipped ones (a holder of scale 2, turned -10 degrees,
// prefab sizes in its units), a falling character body, at 60 and 30 frames a second.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/tween/Tween.h"
#include "flow/InGameManager.h"
#include "level/ObstacleManager.h"
#include "player/PlayerManager.h"

using engine::Vec3;
using Type = ObstacleManager::eObstacleType;

namespace {

constexpr float kCharHalf = 0.8f;  // world units: the character is 1.6 wide

// Positions are in the holder's units (a stage file's), as the stage files write them.
class PieceStage {
public:
    explicit PieceStage(float fps) : dt_(1.f / fps) {
        world_ = std::make_unique<engine::World>();
        engine::Physics::SetGravity(Vec3(0.f, -60.f, 0.f));
        engine::Scene& scene = world_->scene();
        engine::GameObject& flow = scene.CreateObject("GameManager");
        flow.SetActive(false);
        game_ = flow.AddComponent<InGameManager>();
        game_->m_curGameState = eGameState::Start;
        InGameManager::uniqueInstance = game_;

        holder_ = &scene.CreateObject("Stages");
        holder_->transform().SetLocalScale(Vec3(2.f));
        holder_->transform().SetLocalEulerAngles(Vec3(0.f, -10.f, 0.f));

        character_ = &scene.CreateObject("Player");
        character_->SetLayer(engine::LayerFromName("Player"));
        body_ = character_->AddComponent<engine::BoxCollider>();
        body_->center = Vec3(0.f, 1.f, 0.f);
        body_->size = Vec3(1.6f, 2.f, 1.6f);
        auto* rb = character_->AddComponent<engine::Rigidbody>();
        rb->constraints = engine::RigidbodyConstraints::FreezeRotation;
        player_ = character_->AddComponent<PlayerManager>();
        character_->transform().SetPosition(Vec3(500.f, 0.f, 500.f));
    }

    engine::GameObject& Box(const std::string& name, Vec3 pos, Vec3 scale, const char* layer = "Default") {
        engine::GameObject& o = world_->scene().CreateObject(name, &holder_->transform());
        o.SetLayer(engine::LayerFromName(layer));
        o.transform().SetLocalPosition(pos);
        o.transform().SetLocalScale(scale);
        o.AddComponent<engine::BoxCollider>();
        return o;
    }
    // A floor slab whose top is at height 0, from x0 to x1 and z0 to z1.
    void Floor(float x0, float x1, float z0, float z1) {
        Box("Floor", Vec3((x0 + x1) / 2, -0.5f, (z0 + z1) / 2), Vec3(x1 - x0, 1.f, z1 - z0));
    }
    // A wall 3 high, its foot in the floor, as the Wall prefab stands.
    void Wall(Vec3 centre, float sx, float sz) { Box("Wall", Vec3(centre.x, 0.5f, centre.z), Vec3(sx, 3.f, sz), "Obstacle"); }

    // The StandBlock prefab: 4 x 4, hidden below; raised with m_appearY 0 its top stands 2.2 up.
    engine::GameObject& Block(float x, float z) {
        engine::GameObject& o = world_->scene().CreateObject("Block", &holder_->transform());
        o.SetLayer(engine::LayerFromName("Obstacle"));
        o.transform().SetLocalPosition(Vec3(x, -6.f, z));
        auto* box = o.AddComponent<engine::BoxCollider>();
        box->center = Vec3(0.f, 0.6f, 0.f);
        box->size = Vec3(4.f, 3.2f, 4.f);
        o.AddComponent<ObstacleManager>()->m_obstacleType = Type::AppearStand;
        o.SetActive(false);
        return o;
    }
    // The StandBridge prefab: comes up flush with the floor.
    engine::GameObject& Bridge(float x, float z) {
        engine::GameObject& o = world_->scene().CreateObject("Bridge", &holder_->transform());
        o.transform().SetLocalPosition(Vec3(x, -6.f, z));
        auto* rb = o.AddComponent<engine::Rigidbody>();
        rb->isKinematic = true;
        rb->useGravity = false;
        auto* box = o.AddComponent<engine::BoxCollider>();
        box->center = Vec3(0.f, -0.5f, 0.f);
        box->size = Vec3(4.f, 1.f, 4.f);
        o.SetActive(false);
        return o;
    }
    // The DoorRising prefab: 6 wide along x, sunk until a close switch raises it to y 1.
    engine::GameObject& Door(float x, float z) {
        engine::GameObject& o = world_->scene().CreateObject("Door", &holder_->transform());
        o.SetLayer(engine::LayerFromName("Obstacle"));
        o.transform().SetLocalPosition(Vec3(x, -1.2f, z));
        auto* box = o.AddComponent<engine::BoxCollider>();
        box->center = Vec3(0.f, -0.075f, 0.f);
        box->size = Vec3(6.f, 2.45f, 0.8f);
        o.AddComponent<ObstacleManager>()->m_obstacleType = Type::CloseDoor;
        return o;
    }
    // The Prison prefab: 45 below, scale 0.3, four bars of a ring 6 across inside (in the holder).
    engine::Transform& Prison(float x, float z) {
        engine::GameObject& o = world_->scene().CreateObject("Prison", &holder_->transform());
        o.SetLayer(engine::LayerFromName("PrisonForGolem"));
        o.transform().SetLocalPosition(Vec3(x, -45.f, z));
        o.transform().SetLocalScale(Vec3(0.3f));
        auto* zone = o.AddComponent<engine::BoxCollider>();
        zone->isTrigger = true;
        zone->SetEnabled(false);
        zone->center = Vec3(0.f, 5.f, 0.f);
        zone->size = Vec3(20.f, 10.f, 20.f);
        o.AddComponent<ObstacleManager>()->m_obstacleType = Type::Prison;
        for (const char* name : {"Roof", "Lock", "Slam"})
            world_->scene().CreateObject(name, &o.transform()).SetActive(false);
        engine::GameObject& bars = world_->scene().CreateObject("Bars", &o.transform());
        bars.SetLayer(engine::LayerFromName("Obstacle"));
        const Vec3 centres[] = {{0, 5, -10}, {0, 5, 10}, {-10, 5, 0}, {10, 5, 0}};
        const Vec3 sizes[] = {{22, 10, 1.6f}, {22, 10, 1.6f}, {1.6f, 10, 22}, {1.6f, 10, 22}};
        for (int i = 0; i < 4; ++i) {
            auto* bar = bars.AddComponent<engine::BoxCollider>();
            bar->center = centres[i];
            bar->size = sizes[i];
        }
        return o.transform();
    }
    // A lever or switch on its base, as the prefabs nest it (a pulled lever moves within its
    // base); its trigger is never walked into: the tests pull it directly.
    ObstacleManager& Driver(Type type, float x, float z) {
        engine::GameObject& base = world_->scene().CreateObject("Lever", &holder_->transform());
        base.transform().SetLocalPosition(Vec3(x, 0.f, z));
        engine::GameObject& o = world_->scene().CreateObject("Handle", &base.transform());
        o.transform().SetLocalPosition(Vec3(0.f, 0.25f, -0.3f));
        auto* box = o.AddComponent<engine::BoxCollider>();
        box->isTrigger = true;
        auto* obs = o.AddComponent<ObstacleManager>();
        obs->m_obstacleType = type;
        return *obs;
    }

    // Puts the character on the floor at (x, z), lets it settle, pulls `driver` and plays on.
    void StandAndPull(float x, float z, ObstacleManager& driver, float seconds = 1.5f) {
        character_->transform().SetPosition(World(x, 0.f, z));
        Run(0.2f);
        driver.OnTriggerEnter(*body_);
        Run(seconds);
    }
    // Pulls `driver` with the character on the floor at (x, z), then walks it by position, as the
    // walk does, `speed` world units a second along (dx, dz) (in the holder's turn) for `seconds`.
    void PullAndWalk(float x, float z, ObstacleManager& driver, float dx, float dz, float speed, float seconds) {
        character_->transform().SetPosition(World(x, 0.f, z));
        Run(0.2f);
        driver.OnTriggerEnter(*body_);
        const Vec3 step = holder_->transform().TransformDirection(Vec3(dx, 0.f, dz)) * speed * dt_;
        const int frames = int(std::lround(seconds / dt_));
        for (int i = 0; i < frames; ++i) {
            character_->transform().SetPosition(character_->transform().position() + step);
            world_->Tick(dt_);
        }
    }
    void Run(float seconds) {
        const int frames = int(std::lround(seconds / dt_));
        for (int i = 0; i < frames; ++i) world_->Tick(dt_);
    }

    Vec3 World(float x, float y, float z) const { return holder_->transform().TransformPoint(Vec3(x, y, z)); }
    // The character's feet in the holder's units.
    Vec3 Feet() const { return holder_->transform().InverseTransformPoint(character_->transform().position()); }
    float FeetHeight() const { return character_->transform().position().y; }
    bool Dead() const { return player_->m_isDeath; }

private:
    float dt_;
    std::unique_ptr<engine::World> world_;
    InGameManager* game_ = nullptr;
    engine::GameObject* holder_ = nullptr;
    engine::GameObject* character_ = nullptr;
    engine::BoxCollider* body_ = nullptr;
    PlayerManager* player_ = nullptr;
};

// In the holder's units the character is 0.8 wide; a little more covers its turned corners.
constexpr float kHalfInHolder = 0.4f;

bool OffSquare(const Vec3& feet, float cx, float cz, float halfX, float halfZ) {
    return std::abs(feet.x - cx) >= halfX + kHalfInHolder - 0.01f || std::abs(feet.z - cz) >= halfZ + kHalfInHolder - 0.01f;
}

}  // namespace

TEST(PieceClearance, ARisingBlockPushesTheCharacterOffToFreeFloorNeverOntoItsTop) {
    // A 4 x 4 block at (0, 0) on a wide floor; the lever 6 units east of it.
    enum class Where { Lever, NotEast, NotNorth };
    struct Case {
        const char* what;
        float x, z;          // where the character stands (the block spans -2..2 both ways)
        bool wallEast;       // a wall against the block's east face
        bool corridor;       // walls against its north and south faces
        bool voidEast;       // the floor ends at its east face
        bool leverAbove;     // the lever stands on the block's centre: no side is preferred
        Where where;
    };
    const Case cases[] = {
        {"at the centre", 0.f, 0.f, false, false, false, false, Where::Lever},
        {"at the west edge, far from the lever", -1.8f, 0.3f, false, false, false, false, Where::Lever},
        {"at the north edge", 0.5f, 1.9f, false, false, false, false, Where::Lever},
        {"in a corridor, at its north wall", 0.f, 1.5f, false, true, false, false, Where::Lever},
        {"the lever's side walled off", 1.5f, 0.f, true, false, false, false, Where::NotEast},
        {"at an edge over the void", 1.8f, 0.f, false, false, true, true, Where::NotEast},
        {"in a corridor, lever above, near its north wall", 0.f, 1.5f, false, true, false, true, Where::NotNorth},
    };
    for (float fps : {60.f, 30.f})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(int(fps)) + " fps");
            PieceStage s(fps);
            if (c.voidEast) {
                s.Floor(-12.f, 2.f, -12.f, 12.f);
            } else {
                s.Floor(-12.f, 12.f, -12.f, 12.f);
            }
            if (c.wallEast) s.Wall(Vec3(2.5f, 0.f, 0.f), 1.f, 8.f);
            if (c.corridor) {
                s.Wall(Vec3(0.f, 0.f, 2.5f), 16.f, 1.f);
                s.Wall(Vec3(0.f, 0.f, -2.5f), 16.f, 1.f);
            }
            engine::GameObject& block = s.Block(0.f, 0.f);
            ObstacleManager& lever = s.Driver(Type::Lever, c.leverAbove ? 0.f : 8.f, 0.f);
            lever.m_appearStandObj = {&block};
            s.StandAndPull(c.x, c.z, lever);

            ASSERT_NEAR(block.transform().localPosition().y, 0.f, 1e-3f) << "the block has risen";
            EXPECT_FALSE(s.Dead());
            EXPECT_LT(s.FeetHeight(), 0.3f) << "the character stands on the floor, not on the block's top";
            EXPECT_GT(s.FeetHeight(), -0.3f) << "nor below it";
            const Vec3 feet = s.Feet();
            EXPECT_TRUE(OffSquare(feet, 0.f, 0.f, 2.f, 2.f)) << "still on the block's footprint at " << feet.x << ", " << feet.z;
            if (c.corridor) {
                EXPECT_LT(std::abs(feet.z), 2.f - kHalfInHolder + 0.05f) << "pushed into or over a corridor wall";
            }
            switch (c.where) {
            case Where::Lever: EXPECT_GT(feet.x, 2.f) << "pushed off on the lever's side"; break;
            case Where::NotEast: EXPECT_LT(feet.x, 2.f) << "pushed east, into the wall or the void"; break;
            case Where::NotNorth: EXPECT_LT(feet.z, 2.f) << "pushed north, into the wall"; break;
            }
        }
}

TEST(PieceClearance, ABlockWithNoFreeFloorBesideItCrushesTheCharacterRatherThanLiftIt) {
    for (float fps : {60.f, 30.f}) {
        SCOPED_TRACE(std::to_string(int(fps)) + " fps");
        PieceStage s(fps);
        s.Floor(-12.f, 12.f, -12.f, 12.f);
        // A pit as wide as the block, walled on all four sides.
        s.Wall(Vec3(2.5f, 0.f, 0.f), 1.f, 6.f);
        s.Wall(Vec3(-2.5f, 0.f, 0.f), 1.f, 6.f);
        s.Wall(Vec3(0.f, 0.f, 2.5f), 4.f, 1.f);
        s.Wall(Vec3(0.f, 0.f, -2.5f), 4.f, 1.f);
        engine::GameObject& block = s.Block(0.f, 0.f);
        ObstacleManager& lever = s.Driver(Type::Lever, 8.f, 0.f);
        lever.m_appearStandObj = {&block};
        s.StandAndPull(0.5f, 0.f, lever, 0.6f);
        EXPECT_TRUE(s.Dead());
        EXPECT_EQ(InGameManager::CurState(), eGameState::End);
        EXPECT_LT(s.FeetHeight(), 2.f) << "lifted toward the block's top";
    }
}

TEST(PieceClearance, ABridgeComingUpFlushWithTheFloorLeavesTheCharacterWhereItStands) {
    for (float fps : {60.f, 30.f}) {
        SCOPED_TRACE(std::to_string(int(fps)) + " fps");
        PieceStage s(fps);
        // The floor stops at x -2; the bridge fills the gap from -2 to 2 at floor height.
        s.Floor(-12.f, -2.f, -12.f, 12.f);
        s.Floor(2.f, 12.f, -12.f, 12.f);
        engine::GameObject& bridge = s.Bridge(0.f, 0.f);
        ObstacleManager& lever = s.Driver(Type::Lever, 8.f, 0.f);
        lever.m_appearStandObj = {&bridge};
        // Half over the gap, half on the floor's edge.
        s.StandAndPull(-2.2f, 0.f, lever);
        const Vec3 feet = s.Feet();
        EXPECT_NEAR(feet.x, -2.2f, 0.05f);
        EXPECT_NEAR(feet.z, 0.f, 0.05f);
        EXPECT_NEAR(s.FeetHeight(), 0.f, 0.1f);
    }
}

TEST(PieceClearance, ARisingDoorPushesTheCharacterOffItsLineToTheSwitchSide) {
    // A door 6 wide in a gap of an east-west wall at z 0; its close switch is north of it.
    struct Case {
        const char* what;
        float x, z;
    };
    const Case cases[] = {
        {"at the centre", 0.f, 0.f},
        {"on the line, south of the middle", 0.f, -0.3f},
        {"at the east end, by the wall", 2.5f, 0.1f},
        {"at the west end, by the wall", -2.5f, -0.1f},
    };
    for (float fps : {60.f, 30.f})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(int(fps)) + " fps");
            PieceStage s(fps);
            s.Floor(-12.f, 12.f, -12.f, 12.f);
            s.Wall(Vec3(-7.f, 0.f, 0.f), 8.f, 0.8f);
            s.Wall(Vec3(7.f, 0.f, 0.f), 8.f, 0.8f);
            engine::GameObject& door = s.Door(0.f, 0.f);
            ObstacleManager& sw = s.Driver(Type::SwitchClose, 0.f, 6.f);
            sw.m_closeDoorObj = {&door};
            s.StandAndPull(c.x, c.z, sw);

            ASSERT_NEAR(door.transform().localPosition().y, 1.f, 1e-3f) << "the door has risen";
            EXPECT_FALSE(s.Dead());
            EXPECT_LT(s.FeetHeight(), 0.3f) << "the character stands on the floor, not on the door";
            const Vec3 feet = s.Feet();
            EXPECT_GT(feet.z, 0.4f + kHalfInHolder - 0.01f) << "not off the door on the switch's side";
            EXPECT_LT(std::abs(feet.x), 3.f) << "pushed along the door into the wall";
        }
}

TEST(PieceClearance, CageBarsRisingThroughTheCharacterLeaveItOnTheSideOfTheRingItStoodOn) {
    // The cage's centre at (0, 0): in the holder its bars are 0.48 thick, centred 3 out, so the
    // inside reaches 2.76 from the centre and the outside starts at 3.24.
    enum class Ends { Inside, Outside };
    struct Case {
        const char* what;
        float x, z;
        Ends ends;
    };
    const Case cases[] = {
        {"on the east bar", 3.f, 0.5f, Ends::Inside},
        {"on the west bar", -3.f, -0.5f, Ends::Inside},
        {"on the north bar", 0.5f, 3.f, Ends::Inside},
        {"on the south bar", -0.5f, -3.f, Ends::Inside},
        {"on the east bar, past its middle", 3.15f, 0.f, Ends::Inside},
        {"on the north-east corner", 3.f, 3.f, Ends::Inside},
        {"outside, touching the west bar", -3.5f, 0.f, Ends::Outside},
        {"at the centre", 0.f, 0.f, Ends::Inside},
    };
    for (float fps : {60.f, 30.f})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(int(fps)) + " fps");
            PieceStage s(fps);
            s.Floor(-12.f, 12.f, -12.f, 12.f);
            engine::Transform& prison = s.Prison(0.f, 0.f);
            ObstacleManager& lever = s.Driver(Type::Lever, 8.f, 0.f);
            lever.m_tfPrision = &prison;
            lever.m_moveY = 45.f;
            lever.m_prisonRoofAcitve = false;
            s.StandAndPull(c.x, c.z, lever, 1.f);

            ASSERT_NEAR(prison.position().y, 0.f, 1e-3f) << "the cage has risen";
            EXPECT_LT(s.FeetHeight(), 0.3f) << "lifted onto the bars";
            const Vec3 feet = s.Feet();
            const float out = std::max(std::abs(feet.x), std::abs(feet.z));
            if (c.ends == Ends::Inside) {
                EXPECT_LE(out, 2.76f - kHalfInHolder + 0.01f) << "not wholly inside the cage at " << feet.x << ", " << feet.z;
            } else {
                EXPECT_GE(out, 3.24f + kHalfInHolder - 0.01f) << "not wholly outside the cage at " << feet.x << ", " << feet.z;
            }
        }
}

TEST(PieceClearance, ACharacterInsideTheRingWhenTheCageSpringsCannotRunOutUnderTheRisingBars) {
    // The bars come up from 45 below in a quarter second and are a wall only for its last frames:
    // a walk out of the cage begun with the press would be past their line by then.
    struct Case {
        const char* what;
        float x, z, dx, dz;
    };
    const Case cases[] = {
        {"east from near the bars", 2.f, 0.f, 1.f, 0.f},
        {"west from the centre", 0.f, 0.5f, -1.f, 0.f},
        {"north-east across a corner", 2.f, 2.f, 0.7071f, 0.7071f},
    };
    for (float fps : {60.f, 30.f})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(int(fps)) + " fps");
            PieceStage s(fps);
            s.Floor(-12.f, 12.f, -12.f, 12.f);
            engine::Transform& prison = s.Prison(0.f, 0.f);
            ObstacleManager& lever = s.Driver(Type::Lever, 8.f, 0.f);
            lever.m_tfPrision = &prison;
            lever.m_moveY = 45.f;
            lever.m_prisonRoofAcitve = false;
            s.PullAndWalk(c.x, c.z, lever, c.dx, c.dz, PlayerManager::kWalkSpeed, 0.25f);
            s.Run(0.5f);
            ASSERT_NEAR(prison.position().y, 0.f, 1e-3f) << "the cage has risen";
            const Vec3 feet = s.Feet();
            EXPECT_LE(std::max(std::abs(feet.x), std::abs(feet.z)), 2.76f - kHalfInHolder + 0.01f)
                << "ran out of the cage to " << feet.x << ", " << feet.z;
            EXPECT_LT(s.FeetHeight(), 0.3f) << "lifted onto the bars";
        }
}

TEST(PieceClearance, ACharacterWhoseBodyIsOffPassesThroughARisingBlock) {
    // The rewind's flight turns the body off: the block must not throw it off its path.
    PieceStage s(60.f);
    s.Floor(-12.f, 12.f, -12.f, 12.f);
    engine::GameObject& block = s.Block(0.f, 0.f);
    ObstacleManager& lever = s.Driver(Type::Lever, 8.f, 0.f);
    lever.m_appearStandObj = {&block};
    s.StandAndPull(-1.f, 0.f, lever, 0.f);
    PlayerManager::uniqueInstance->GetComponent<engine::BoxCollider>()->SetEnabled(false);
    PlayerManager::uniqueInstance->GetComponent<engine::Rigidbody>()->isKinematic = true;
    s.Run(1.f);
    EXPECT_NEAR(s.Feet().x, -1.f, 0.01f);
    EXPECT_NEAR(s.Feet().z, 0.f, 0.01f);
}
