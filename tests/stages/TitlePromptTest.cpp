// The touch-to-start prompt of the shipped game scene blinks once the title shows it.
#include <gtest/gtest.h>

#include <vector>

#include "GameRun.h"
#include "engine/core/GameObject.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "flow/InGameManager.h"

namespace {

class TitlePrompt : public testing::Test {
protected:
    static void SetUpTestSuite() { app::RegisterAllTypes(); }
};

TEST_F(TitlePrompt, BlinksOverTheFirstSecondOfTheTitle) {
    GameRun run;
    std::string error;
    // Slot 3 opens no tutorial, so the title comes straight after the camera's intro.
    ASSERT_TRUE(run.Start(3, error)) << error;
    InGameManager* game = run.world->scene().FindObjectOfType<InGameManager>(true);
    ASSERT_NE(game, nullptr);
    engine::Image* prompt = game->m_touchToStartImg;
    ASSERT_NE(prompt, nullptr);
    ASSERT_FALSE(prompt->gameObject().activeInHierarchy()) << "the scene shows the prompt only with the title";
    ASSERT_TRUE(run.TickUntil([&] { return prompt->gameObject().activeInHierarchy(); }, 600)) << "no title";

    std::vector<float> alpha;
    for (int i = 0; i <= 60; ++i) {
        alpha.push_back(prompt->color.a);
        run.Tick();
    }
    EXPECT_GT(alpha.front(), 0.95f);
    EXPECT_NEAR(alpha.back(), 0.25f, 0.03f) << "a second in, the prompt has faded to a quarter";
    for (std::size_t i = 1; i < alpha.size(); ++i) EXPECT_LE(alpha[i], alpha[i - 1]) << "frame " << i;
    // And it comes back up over the next second.
    for (int i = 0; i < 60; ++i) run.Tick();
    EXPECT_GT(prompt->color.a, 0.95f);

    // The first touch takes the title away, and the blink with it.
    for (int i = 0; i < 20; ++i) run.Tick();
    run.world->input.QueueDown(engine::Vec2(100.f, 100.f));
    run.Tick();
    run.world->input.QueueUp();
    run.Tick();
    EXPECT_FALSE(prompt->gameObject().activeInHierarchy());
    EXPECT_FALSE(engine::DOIsTweening(static_cast<const engine::Component*>(prompt)));
    EXPECT_EQ(prompt->color.a, 1.f) << "ready to blink from full when shown again";
}

}  // namespace
