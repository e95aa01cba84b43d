// The still copy of a waiting mine: shown while the mine's ball is hidden (from the stage's start),
// gone while the ball is out, back when a retry hides the ball again.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "presentation/MinePreview.h"

TEST(MinePreview, StandsInForTheBallOnlyWhileTheBallIsHidden) {
    engine::World world;
    engine::GameObject& mine = world.scene().CreateObject("Mine");
    engine::GameObject& ball = world.scene().CreateObject("Ball", &mine.transform());
    engine::GameObject& preview = world.scene().CreateObject("Preview", &mine.transform());
    ball.SetActive(false);
    preview.SetActive(false);  // however the scene left it
    auto* p = mine.AddComponent<MinePreview>();
    p->m_ball = &ball;
    p->m_preview = &preview;

    struct Step {
        const char* what;
        bool ballOut;
        bool previewShown;
    };
    const Step steps[] = {
        {"stage start: the ball waits hidden", false, true},
        {"a switch sends the ball off", true, false},
        {"a retry hides the ball again", false, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        ball.SetActive(s.ballOut);
        world.Tick(1.f / 60.f);
        EXPECT_EQ(preview.activeSelf(), s.previewShown);
    }
}
