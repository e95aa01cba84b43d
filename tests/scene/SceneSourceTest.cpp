// Scenes by name through the world: name checks, synchronous and background loads.
#include <gtest/gtest.h>

#include <future>
#include <string>

#include "TestComponents.h"
#include "engine/platform/Log.h"
#include "engine/scene/SceneLoader.h"

using engine::SceneLoader;
using engine::World;
using scenetest::TestSwitch;

namespace {

class SceneSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        scenetest::RegisterTestTypes();
        // Scene names given to the world are resolved against the test data folder from here on.
        // The types are registered first because building a scene looks its components up by type
        // name.
        SceneLoader::InstallSceneSource(world, scenetest::DataPath("scenes"));
    }
    World world;
    engine::log::Capture log;
};

TEST_F(SceneSourceTest, NamesThatWouldLeaveTheSceneFolderAreRejected) {
    // "../secret" names a real file beside the scene folder: only the name check stops it.
    for (std::string name : {"../secret", "..", "sub/Demo", "/etc/passwd", "a\\b", "", "Demo\n"}) {
        SCOPED_TRACE(name);
        std::string error;
        EXPECT_FALSE(world.LoadSceneNow(name, &error));
        // Checking the message as well as the result tells a refusal of the name from a file that
        // merely failed to open, which would also return false.
        EXPECT_NE(error.find("invalid scene name"), std::string::npos) << error;
        EXPECT_EQ(world.scene().Find("/Secret"), nullptr);
    }
    std::string error;
    // Spaces, parentheses and a dot inside a name have to pass, so the check cannot simply refuse
    // every name that contains a dot.
    EXPECT_TRUE(world.LoadSceneNow("Demo Scene (v1.0)", &error)) << error;
    EXPECT_EQ(world.scene().name(), "Demo Scene (v1.0)");
    EXPECT_NE(world.scene().Find("/Stage01/DoorA"), nullptr);
}

TEST_F(SceneSourceTest, ARejectedSceneLeavesTheSceneEmptyAnUnreadableOneLeavesItAlone) {
    ASSERT_TRUE(world.LoadSceneNow("Demo Scene (v1.0)"));
    // Baseline for the two failed loads that follow: an unchanged count shows that neither of them
    // cleared the running scene.
    const std::size_t demoObjects = world.scene().objectCount();

    // Cannot be parsed: refused in the prepare step, the running scene stays.
    std::string error;
    EXPECT_FALSE(world.LoadSceneNow("NotJson", &error));
    // The position belongs to the data file, so an edit to the first line of NotJson.json can move
    // the expected column.
    EXPECT_NE(error.find("NotJson.json: line 1, column 34"), std::string::npos) << error;
    EXPECT_EQ(world.scene().objectCount(), demoObjects);
    EXPECT_FALSE(world.LoadSceneNow("Absent", &error));
    EXPECT_NE(error.find("Absent.json: cannot open"), std::string::npos) << error;
    EXPECT_EQ(world.scene().objectCount(), demoObjects);

    // Parsed but broken: the old scene is gone and nothing of the new one is built.
    TestSwitch::awakeCount = 0;
    EXPECT_FALSE(world.LoadSceneNow("Broken Scene", &error));
    EXPECT_NE(error.find("Broken Scene.json: /Bad: components[0]: unknown component type \"NoSuchComponent\""),
              std::string::npos) << error;
    EXPECT_EQ(world.scene().objectCount(), 0u);
    EXPECT_TRUE(log.Contains(engine::log::Level::Error, "unknown component type"));
}

// Holds the scene source's preparation on its worker thread until released, and tells when the
// worker has got there.
struct HeldPreparation {
    explicit HeldPreparation(World& w) {
        World::SceneSource source = w.sceneSource();
        auto prepare = source.prepare;
        std::shared_future<void> gate = release_.get_future().share();
        source.prepare = [this, prepare, gate](const std::string& name, std::string& error) {
            entered_.set_value();
            gate.wait();
            return prepare(name, error);
        };
        w.SetSceneSource(source);
    }
    ~HeldPreparation() {
        if (!released_) Release();
    }
    void WaitUntilEntered() { entered_.get_future().wait(); }
    void Release() {
        released_ = true;
        release_.set_value();
    }

private:
    std::promise<void> entered_, release_;
    bool released_ = false;
};

TEST_F(SceneSourceTest, BackgroundLoadWaitsForActivationThenSwitchesAtTheEndOfAFrame) {
    world.scene().CreateObject("OldStuff");
    HeldPreparation held(world);
    engine::AsyncOperation& op = world.LoadSceneAsync("Demo Scene (v1.0)");
    op.allowSceneActivation = false;
    // Frames go on while the file is read on a worker thread.
    held.WaitUntilEntered();
    for (int i = 0; i < 5; ++i) world.Tick(0.016f);
    EXPECT_LT(op.progress(), 0.9f);
    EXPECT_NE(world.scene().Find("/OldStuff"), nullptr);
    // Once it is read, the next frame picks it up (it waits for the worker's result).
    held.Release();
    world.synchronousLoads = true;
    world.Tick(0.016f);
    ASSERT_FLOAT_EQ(op.progress(), 0.9f);
    for (int i = 0; i < 5; ++i) world.Tick(0.016f);
    EXPECT_FALSE(op.isDone());
    EXPECT_NE(world.scene().Find("/OldStuff"), nullptr);
    EXPECT_EQ(world.scene().Find("/Manager"), nullptr);
    EXPECT_EQ(TestSwitch::awakeCount, 0);

    op.allowSceneActivation = true;
    world.Tick(0.016f);
    EXPECT_TRUE(op.isDone());
    EXPECT_FLOAT_EQ(op.progress(), 1.f);
    EXPECT_TRUE(op.error().empty()) << op.error();
    EXPECT_EQ(world.scene().Find("/OldStuff"), nullptr);
    ASSERT_NE(world.scene().Find("/Manager"), nullptr);
    EXPECT_TRUE(world.scene().Find("/Manager")->GetComponent<TestSwitch>()->awoke);
    EXPECT_EQ(world.scene().name(), "Demo Scene (v1.0)");
}

TEST_F(SceneSourceTest, BackgroundLoadOfABadNameFailsWithoutSwitching) {
    world.scene().CreateObject("OldStuff");
    engine::AsyncOperation& op = world.LoadSceneAsync("../secret");
    // The name is refused on the worker thread; the frame waits for its answer.
    world.synchronousLoads = true;
    world.Tick(0.016f);
    ASSERT_TRUE(op.isDone());
    EXPECT_NE(op.error().find("invalid scene name"), std::string::npos) << op.error();
    EXPECT_NE(world.scene().Find("/OldStuff"), nullptr);
}

}  // namespace
