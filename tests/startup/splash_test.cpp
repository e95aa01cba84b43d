// The start scene's switch to the game scene: the splash's timings, the held-back background
// load in both orders, and the objects kept across the switch; tall-screen scaling.
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <string>

#include "GameTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/platform/Log.h"
#include "engine/render/RegisterRenderTypes.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Image.h"
#include "engine/ui/RegisterUiTypes.h"
#include "flow/AsyncSceneTransfer.h"
#include "flow/DonDestroyObj.h"
#include "flow/InGameScaler.h"
#include "flow/OrvaneSplash.h"

namespace {

constexpr float kFrame = 1.f / 60.f;
// Only the game scene's build creates an object of this name, so finding it proves that the switch
// has happened.
constexpr const char* kMarker = "GameSceneMarker";

// The type registrations last for the whole process, so the static flag lets several tests call
// this while the work is done once.
void RegisterOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    engine::RegisterRenderTypes();
    engine::RegisterUiTypes();
    RegisterGameTypes();
}

// A start scene built in code and a game scene source whose preparation the test can hold.
class StartScene {
public:
    explicit StartScene(bool holdPreparation) {
        engine::log::SetStderr(false);
        RegisterOnce();
        engine::TweenManager::Of(world);
        // A shared_future can be copied along with the lambda that holds it, and it can be waited
        // on more than once. A plain future can only be moved.
        std::shared_future<void> gate = release_.get_future().share();
        if (!holdPreparation) Release();
        // A held preparation must run on a worker thread. Loaded synchronously, it would block the
        // test's own thread at gate.wait(), before the test could call Release.
        world.synchronousLoads = !holdPreparation;
        engine::World::SceneSource source;
        source.prepare = [gate](const std::string&, std::string&) {
            gate.wait();
            return std::shared_ptr<void>();
        };
        source.build = [](engine::World& w, const std::string&, const std::shared_ptr<void>&, std::string&) {
            w.scene().CreateObject(kMarker);
            return true;
        };
        world.SetSceneSource(source);

        engine::Scene& s = world.scene();
        s.BeginBuild();
        transfer = s.CreateObject("SceneTransfer").AddComponent<AsyncSceneTransfer>();
        engine::GameObject& splashObj = s.CreateObject("Splash");
        image = splashObj.AddComponent<engine::Image>();
        splash = splashObj.AddComponent<OrvaneSplash>();
        // "Kept" carries DonDestroyObj and "Dropped" does not, so the pair shows that the
        // component decides what crosses the switch.
        kept = &s.CreateObject("Kept");
        kept->AddComponent<DonDestroyObj>();
        s.CreateObject("Dropped");
        s.EndBuild();
    }
    // Lets a worker still waiting in `prepare` go on before the members are destroyed. The flag is
    // needed because setting a promise twice throws.
    ~StartScene() {
        if (!released_) release_.set_value();
    }

    // Call it at most once, and only after holding the preparation: without a hold the constructor
    // has already done it.
    void Release() {
        released_ = true;
        release_.set_value();
    }
    void Tick(int frames = 1) {
        for (int i = 0; i < frames; ++i) world.Tick(kFrame);
    }
    // Adding 0.5 rounds to the nearest frame. For 1.5 s the quotient is about 90, and plain
    // truncation could give 89 if the division fell just short.
    void TickSeconds(float s) { Tick(int(s / kFrame + 0.5f)); }
    bool switched() { return world.scene().Find(kMarker) != nullptr; }

    engine::World world;
    AsyncSceneTransfer* transfer = nullptr;
    engine::Image* image = nullptr;
    OrvaneSplash* splash = nullptr;
    engine::GameObject* kept = nullptr;

private:
    std::promise<void> release_;
    bool released_ = false;
};

// The checks fall at about 1.5 s (full alpha), 2.5 s (fading out) and 3.1 s (done), counted from
// the first frame. No load is asked for, so at the end the request to switch is only noted.
TEST(Splash, FadesInHoldsAndFadesOutThenReleasesTheSwitch) {
    StartScene s(false);
    ASSERT_EQ(s.splash->image, s.image);
    ASSERT_EQ(s.splash->sceneTransfer, s.transfer);
    s.Tick();
    EXPECT_EQ(AsyncSceneTransfer::uniqueInstance, s.transfer);
    EXPECT_LT(s.image->color.a, 0.1f);
    // Only the alpha is faded; the picture's colour stays as it was.
    EXPECT_EQ(s.image->color.r, 1.f);
    s.TickSeconds(1.5f);  // holding at full alpha
    EXPECT_FLOAT_EQ(s.image->color.a, 1.f);
    s.TickSeconds(1.f);  // fading out, ease-out: past halfway already
    EXPECT_GT(s.image->color.a, 0.f);
    EXPECT_LT(s.image->color.a, 0.5f);
    EXPECT_FALSE(s.splash->finished());
    s.TickSeconds(0.6f);
    EXPECT_TRUE(s.splash->finished());
    EXPECT_FLOAT_EQ(s.image->color.a, 0.f);
    EXPECT_TRUE(s.transfer->transferRequested());
}

TEST(Splash, LoadCompleteBeforeTheSplashEndsWaitsForIt) {
    StartScene s(false);
    s.Tick();
    s.transfer->LoadGameScene(true);
    EXPECT_EQ(s.transfer->sceneName, "InGameScene (v3.0)");
    s.TickSeconds(1.f);
    ASSERT_NE(s.transfer->async, nullptr);
    EXPECT_FLOAT_EQ(s.transfer->async->progress(), 0.9f);  // ready, held back
    EXPECT_FALSE(s.transfer->async->allowSceneActivation);
    s.TickSeconds(1.8f);  // 2.8 s: the splash is still fading out
    EXPECT_FALSE(s.switched());
    // About 2.8 s have passed. Thirty more frames are 0.5 s, enough to get past the splash's end,
    // and the loop stops at the first frame that shows the new scene.
    for (int i = 0; i < 30 && !s.switched(); ++i) s.Tick();
    ASSERT_TRUE(s.switched());
    // Only the marked object came along.
    EXPECT_NE(s.world.scene().Find("Kept"), nullptr);
    EXPECT_EQ(s.world.scene().Find("Dropped"), nullptr);
    EXPECT_EQ(s.world.scene().Find("Splash"), nullptr);
    // The transfer object was not marked to be kept, so it went with the old scene and cleared the
    // shared pointer. After a switch, do not use s.transfer, s.image or s.splash.
    EXPECT_EQ(AsyncSceneTransfer::uniqueInstance, nullptr);
}

// The switch needs both the splash's end and a load. The end comes first here and must be
// remembered until LoadGameScene is called.
TEST(Splash, SplashEndingBeforeTheLoadWasAskedForSwitchesOnceItIs) {
    StartScene s(false);
    s.TickSeconds(4.f);
    EXPECT_TRUE(s.splash->finished());
    EXPECT_FALSE(s.switched());
    s.transfer->LoadGameScene(false);
    s.Tick(3);
    EXPECT_TRUE(s.switched());
}

TEST(Splash, SplashEndingWhileTheLoadRunsSwitchesWhenItCompletes) {
    StartScene s(true);
    s.Tick();
    s.transfer->LoadGameScene(true);
    s.TickSeconds(4.f);
    ASSERT_TRUE(s.splash->finished());
    EXPECT_FALSE(s.switched());
    // The splash has already given its permission, so only the unfinished preparation still holds
    // the switch back.
    EXPECT_TRUE(s.transfer->async->allowSceneActivation);
    s.Tick(3);
    EXPECT_FALSE(s.switched()) << "the held preparation is still on its worker thread";
    s.Release();
    // The frames from here wait for the worker's result; the switch comes at the end of one.
    s.world.synchronousLoads = true;
    for (int i = 0; i < 3 && !s.switched(); ++i) s.Tick();
    EXPECT_TRUE(s.switched());
}

TEST(Splash, ASecondLoadRequestStartsNoSecondLoad) {
    StartScene s(false);
    s.Tick();
    s.transfer->LoadGameScene(true);
    s.Tick();
    // Kept to compare addresses: the second request, though it passes another argument, must leave
    // the running operation in place.
    engine::AsyncOperation* first = s.transfer->async;
    s.transfer->LoadGameScene(false);
    s.Tick();
    EXPECT_EQ(s.transfer->async, first);
    s.TickSeconds(3.5f);
    ASSERT_TRUE(s.switched());
    // Exactly one game scene was built.
    int markers = 0;
    // Find would be content with one marker, so the roots are counted; each comparison adds 0 or
    // 1.
    for (engine::Transform* t : s.world.scene().rootTransforms()) markers += t->gameObject().name() == kMarker;
    EXPECT_EQ(markers, 1);
}

TEST(InGameScaler, ShrinksOnlyScreensNarrowerThanOneToTwo) {
    struct Case {
        int w, h;
        float expected;
    };
    // The ratio is width over height: 1080 / 2340 is about 0.46 and shrinks, while 1080 / 2160 is
    // exactly 0.5 and does not. Only x and y are scaled.
    const Case cases[] = {
        {1080, 2340, 0.9f},  // 0.46
        {1080, 2160, 1.f},   // exactly 0.5
        {1080, 1920, 1.f},
        {1179, 2556, 0.9f},
        {2340, 1080, 1.f},   // landscape
    };
    RegisterOnce();
    for (const Case& c : cases) {
        engine::World w;
        engine::GameObject& o = w.scene().CreateObject("Ui");
        o.transform().SetLocalScale(engine::Vec3(1.f, 1.f, 1.f));
        auto* scaler = o.AddComponent<InGameScaler>();
        scaler->ScaleFor(c.w, c.h);
        EXPECT_FLOAT_EQ(o.transform().localScale().x, c.expected) << c.w << " x " << c.h;
        EXPECT_FLOAT_EQ(o.transform().localScale().y, c.expected) << c.w << " x " << c.h;
        EXPECT_FLOAT_EQ(o.transform().localScale().z, 1.f);
    }
}

TEST(InGameScaler, ReadsTheScreenSizeOnCreation) {
    RegisterOnce();
    engine::World w;
    w.input.screenWidth = 1080;
    w.input.screenHeight = 2340;
    engine::Scene& s = w.scene();
    s.BeginBuild();
    engine::GameObject& o = s.CreateObject("Ui");
    // Set before the build ends, so the scaler already uses 0.8 when it first reads the screen. No
    // frame is ticked, which shows that creation alone applies the scale.
    o.AddComponent<InGameScaler>()->iPhoneXScale = 0.8f;
    s.EndBuild();
    EXPECT_FLOAT_EQ(o.transform().localScale().x, 0.8f);
}

}  // namespace

TEST(InGameScaler, FollowsTheScreenWhenItChangesShape) {
    // Full screen on a tall phone and back: the authored scale returns once the screen is no
    // longer narrower than 1 : 2, and a screen that keeps its shape leaves the scale alone.
    RegisterOnce();
    engine::World w;
    engine::Scene& s = w.scene();
    s.BeginBuild();
    engine::GameObject& o = s.CreateObject("Ui");
    o.transform().SetLocalScale(engine::Vec3(1.2f, 1.2f, 1.f));
    o.AddComponent<InGameScaler>();
    s.EndBuild();
    struct Step { int w, h; float expected; };
    // On a narrow screen 0.9 replaces the authored 1.2 and is not multiplied with it, which would
    // give 1.08. 540 x 1170 has the same shape as 1080 x 2340, so the scale must not change there.
    const Step steps[] = {{540, 960, 1.2f}, {1080, 2340, 0.9f}, {540, 1170, 0.9f}, {1080, 1920, 1.2f}, {1920, 1080, 1.2f}};
    for (const Step& step : steps) {
        w.input.screenWidth = step.w;
        w.input.screenHeight = step.h;
        // The new size takes effect during a frame, so each step needs a tick before its check.
        w.Tick(1.f / 60.f);
        EXPECT_FLOAT_EQ(o.transform().localScale().x, step.expected) << step.w << " x " << step.h;
        EXPECT_FLOAT_EQ(o.transform().localScale().y, step.expected) << step.w << " x " << step.h;
    }
}
