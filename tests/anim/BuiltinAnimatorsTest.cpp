// The game's own controllers (assets/animators) with the built-in procedural clips.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/anim/AnimationProperties.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorControllerLibrary.h"
#include "engine/core/World.h"

using namespace engine;

namespace {

// Stands in for the interface module's canvas group.
struct FakeCanvasGroup : Component {
    // Starts at 1, the same value the registered getter returns for an object that has no group.
    float alpha = 1.f;
};

struct PanelReceiver : Component {
    static void Reflect(TypeBuilder<PanelReceiver>& t) {
        // The clips' events reach these handlers by the names registered here; no test calls
        // SettingOn or SettingOff directly.
        t.Method("SettingOn", &PanelReceiver::SettingOn).Method("SettingOff", &PanelReceiver::SettingOff);
    }
    int ons = 0;
    void SettingOn() { ++ons; }
    // Deactivates the receiver's own object, which is what ends the fade-out loop in the panel
    // test.
    void SettingOff() { gameObject().SetActive(false); }
};

class BuiltinAnimatorsTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* assets = std::getenv("STEPBACK_ASSETS");
        // Skipping inside SetUp also keeps the test body from running, so the controllers are not
        // needed on a machine without the variable.
        if (!assets) GTEST_SKIP() << "STEPBACK_ASSETS is not set";
        AnimatorControllerLibrary::Get().SetDirectory(std::string(assets) + "/animators");
        world.time.fixedDeltaTime = 0.f;
    }
    World world;
};

}  // namespace

TEST_F(BuiltinAnimatorsTest, SettingsPanelFadesInAndOutAndHidesItself) {
    // Both accessors cope with an object that has no group: the setter does nothing and the getter
    // reports 1.
    AnimationProperties::Register(
        "CanvasGroup.alpha",
        [](GameObject& o, float a) { if (auto* g = o.GetComponent<FakeCanvasGroup>()) g->alpha = a; },
        [](const GameObject& o) { auto* g = o.GetComponent<FakeCanvasGroup>(); return g ? g->alpha : 1.f; });
    GameObject& panel = world.scene().CreateObject("SettingBG");
    // Kept inactive until the components and the controller name are in place, so the first
    // activation finds them complete.
    panel.SetActive(false);
    auto* group = panel.AddComponent<FakeCanvasGroup>();
    auto* receiver = panel.AddComponent<PanelReceiver>();
    auto* anim = panel.AddComponent<Animator>();
    anim->controller = "SettingsPanel";

    // The settings button: show the panel, then the trigger.
    panel.SetActive(true);
    anim->SetTrigger("On");
    // A tick of zero length takes the transition without advancing the clip, so the clip's first
    // values can be read: scale 0.8 and alpha 0.
    world.Tick(0.f);
    EXPECT_EQ(anim->currentStateName(), "On");
    EXPECT_NEAR(panel.transform().localScale().x, 0.8f, 1e-5f);
    EXPECT_NEAR(group->alpha, 0.f, 1e-5f);
    // 20 ticks of 1/60 s make about 0.33 s, enough for the fade to reach its end values.
    for (int i = 0; i < 20; ++i) world.Tick(1.f / 60);
    EXPECT_NEAR(panel.transform().localScale().x, 1.f, 1e-5f);
    EXPECT_NEAR(group->alpha, 1.f, 1e-5f);
    EXPECT_EQ(receiver->ons, 1);

    anim->SetTrigger("Off");
    // Stops as soon as the panel is hidden. The limit of 20 ticks turns an event that never fires
    // into a failed check instead of an endless loop.
    for (int i = 0; i < 20 && panel.activeSelf(); ++i) world.Tick(1.f / 60);
    EXPECT_FALSE(panel.activeSelf()) << "the Off clip's end event hid the panel";
    EXPECT_NEAR(group->alpha, 0.f, 1e-5f);
    EXPECT_EQ(receiver->ons, 1);

    panel.SetActive(true);
    // No tick comes between the activation and this check, so activating the panel has to be what
    // leaves Off for Closed.
    EXPECT_EQ(anim->currentStateName(), "Closed");
}

TEST_F(BuiltinAnimatorsTest, CharacterPopsInSettlesToIdleAndWalks) {
    GameObject& hero = world.scene().CreateObject("Player");
    Transform& body = world.scene().CreateObject("Body", &hero.transform()).transform();
    Transform& left = world.scene().CreateObject("LeftFoot", &hero.transform()).transform();
    left.SetLocalPosition(Vec3(-0.15f, 0.f, 0.f));
    auto* anim = hero.AddComponent<Animator>();
    anim->controller = "Character";
    // The controller name was set after the animator joined an active object; switching off and on
    // gives it an activation with the name present.
    hero.SetActive(false);
    hero.SetActive(true);

    anim->SetTrigger("Appear");
    world.Tick(0.f);
    EXPECT_EQ(anim->currentStateName(), "Appear");
    EXPECT_NEAR(body.localScale().y, 0.f, 1e-5f);
    world.Tick(0.2f);
    EXPECT_GT(body.localScale().y, 1.1f) << "overshoots on the way in";
    world.Tick(0.2f);
    // 0.4 s after the trigger Appear has given way to Idle, with no further trigger set.
    EXPECT_EQ(anim->currentStateName(), "Idle");

    anim->SetTrigger("Walk");
    world.Tick(0.f);
    // The walk cycle lasts 0.5 s, as 0.25 s is its middle; this quarter-cycle step lands on a bob
    // of 0.06.
    world.Tick(0.125f);
    EXPECT_NEAR(body.localPosition().y, 0.06f, 1e-5f);
    world.Tick(0.125f);
    EXPECT_NEAR(left.localPosition().z, -0.12f, 1e-5f) << "the left foot is back at mid-cycle";
    EXPECT_FLOAT_EQ(left.localPosition().x, -0.15f) << "the rig keeps its own foot spacing";

    // Drops a Walk request that might still be pending, so it cannot compete with Idle on the next
    // tick.
    anim->ResetTrigger("Walk");
    anim->SetTrigger("Idle");
    world.Tick(0.f);
    EXPECT_EQ(anim->currentStateName(), "Idle");
    EXPECT_FLOAT_EQ(body.localPosition().y, 0.f) << "the walk's bob does not stay behind";
    EXPECT_EQ(left.localPosition(), Vec3(-0.15f, 0.f, 0.f));

    anim->SetTrigger("Death");
    world.Tick(0.f);
    // Five steps of 0.2 s give the fall one second to end near 90 degrees.
    for (int i = 0; i < 5; ++i) world.Tick(0.2f);
    EXPECT_EQ(anim->currentStateName(), "Death");
    EXPECT_NEAR(body.localEulerAngles().x, 90.f, 0.5f);
    EXPECT_LT(body.localScale().y, 1.f);
}
