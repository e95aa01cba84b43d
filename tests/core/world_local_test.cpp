// State kept per world (WorldLocal, WorldSetting) and each thread's current world.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/core/WorldLocal.h"

using namespace engine;

namespace {

struct Counter {
    static inline WorldLocal<int> value{7};
    static inline WorldLocal<std::string> name{std::string("fresh")};
    static inline WorldSetting<std::string> setting{std::string("shipped")};
};

// A singleton in the game's usual form: set on Awake, cleared by its own OnDestroy.
struct Single : Component {
    static inline WorldLocal<Single*> instance{nullptr};
    static inline WorldLocal<int> seenAtDestroy{0};
    int id = 0;
    void Awake() override { instance = this; }
    void OnDestroy() override {
        seenAtDestroy = Counter::value;
        if (instance == this) instance = nullptr;
    }
};

TEST(WorldLocal, EachWorldHasItsOwnCopyStartingFromTheDeclaredValue) {
    World a;
    EXPECT_EQ(Counter::value.get(), 7);
    Counter::value = 1;
    Counter::name = "a";
    {
        World b;  // current now
        EXPECT_EQ(Counter::value.get(), 7) << "a new world starts from the declared value";
        EXPECT_EQ(Counter::name.get(), "fresh");
        Counter::value = 2;
        a.MakeCurrent();
        EXPECT_EQ(Counter::value.get(), 1);
        EXPECT_EQ(Counter::name.get(), "a");
        b.MakeCurrent();
        EXPECT_EQ(Counter::value.get(), 2);
    }
    // b is gone: a is current again, with its own values.
    EXPECT_EQ(&World::Current(), &a);
    EXPECT_EQ(Counter::value.get(), 1);
}

TEST(WorldLocal, TheCurrentWorldFallsBackToTheNewestOneAlive) {
    EXPECT_EQ(World::CurrentOrNull(), nullptr);
    auto a = std::make_unique<World>();
    auto b = std::make_unique<World>();
    auto c = std::make_unique<World>();
    b->MakeCurrent();
    c.reset();  // not the current one: b stays
    EXPECT_EQ(World::CurrentOrNull(), b.get());
    a.reset();
    EXPECT_EQ(World::CurrentOrNull(), b.get());
    b.reset();  // the last one: none is left, none dangles
    EXPECT_EQ(World::CurrentOrNull(), nullptr);

    auto d = std::make_unique<World>();
    auto e = std::make_unique<World>();
    e.reset();
    EXPECT_EQ(World::CurrentOrNull(), d.get()) << "the newest world still alive";
}

TEST(WorldLocal, AWorldsLastHooksSeeItsOwnState) {
    auto a = std::make_unique<World>();
    Counter::value = 11;
    a->scene().CreateObject("single").AddComponent<Single>()->id = 1;
    ASSERT_NE(Single::instance.get(), nullptr);
    World b;
    Counter::value = 22;
    b.scene().CreateObject("single").AddComponent<Single>()->id = 2;
    Single* inB = Single::instance;
    ASSERT_EQ(inB->id, 2);

    a.reset();  // destroyed while b is current
    EXPECT_EQ(&World::Current(), &b);
    EXPECT_EQ(Single::instance.get(), inB) << "a's OnDestroy cleared a's instance, not b's";
    EXPECT_EQ(Single::seenAtDestroy.get(), 0) << "b's own copy is untouched";
    b.scene().DestroyImmediate(inB->gameObject());
    EXPECT_EQ(Single::seenAtDestroy.get(), 22);
    EXPECT_EQ(Single::instance.get(), nullptr);
}

TEST(WorldSetting, WorldsStartFromTheThreadsStartUpValue) {
    ASSERT_EQ(World::CurrentOrNull(), nullptr);
    Counter::setting = "configured";  // start-up, before the first world
    {
        World w;
        EXPECT_EQ(Counter::setting.get(), "configured");
        Counter::setting = "changed in play";
    }
    {
        World w;
        EXPECT_EQ(Counter::setting.get(), "configured") << "a world's change stays in that world";
    }
    std::string onOtherThread;
    std::thread([&] {
        World w;
        onOtherThread = Counter::setting.get();
    }).join();
    EXPECT_EQ(onOtherThread, "shipped") << "another thread starts from the declared value";
}

TEST(WorldLocal, EachThreadHasItsOwnCurrentWorld) {
    World here;
    Counter::value = 5;
    World* seenThere = nullptr;
    int valueThere = 0;
    std::thread([&] {
        EXPECT_EQ(World::CurrentOrNull(), nullptr) << "no world on a new thread";
        World there;
        seenThere = &World::Current();
        valueThere = Counter::value;
        Counter::value = 9;
    }).join();
    EXPECT_NE(seenThere, &here);
    EXPECT_EQ(valueThere, 7);
    EXPECT_EQ(&World::Current(), &here);
    EXPECT_EQ(Counter::value.get(), 5);
}

}  // namespace

namespace {

TEST(WorldLocalDeathTest, UsedWithNoWorldStopsWithAMessage) {
    ASSERT_EQ(World::CurrentOrNull(), nullptr);
    // A static of a game class read outside any game: there is no world it could belong to.
    EXPECT_DEATH(Counter::value = 3, "no world on this thread");
}

}  // namespace
