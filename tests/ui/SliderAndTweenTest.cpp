/*
 * Checks a slider's value rules, its fill and handle, its change reports and its response to the
 * pointer, then the tweens that animate sliders and other widgets. The slider fixture wires a
 * gauge to its fill and handle and records each reported value in a list that the tests compare.
 * Tween tests start an animation, advance the world by frames or ticks, and compare the halfway
 * and final values.
 */
#include "UiFixture.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTweens.h"

using namespace engine;
using uitest::UiFixture;

namespace {

// A 400 x 40 horizontal gauge with a fill and a handle, like the cannon's power slider.
class SliderTest : public UiFixture {
protected:
    SliderTest() {
        Image& bgImage = MakeImage("Gauge", {0, 0}, {400, 40});
        slider = bgImage.gameObject().AddComponent<Slider>();
        RectTransform& fillArea = MakeRect("FillArea", &bgImage.transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
        fill = &MakeRect("Fill", &fillArea.transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
        RectTransform& handleArea = MakeRect("HandleArea", &bgImage.transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
        // Equal x anchors keep the handle 20 units wide wherever the slider moves them, while the
        // y anchors stretch it to the gauge's full height.
        handle = &MakeRect("Handle", &handleArea.transform(), {0, 0}, {0, 1}, {0.5f, 0.5f}, {0, 0}, {20, 0});
        handle->gameObject().AddComponent<Image>();
        slider->fillRect = fill;
        slider->handleRect = handle;
        // Keeps the reported values in order, so a test can check how many reports came as well as
        // what they held.
        slider->onValueChanged.AddListener([this](float v) { changes.push_back(v); });
    }
    Slider* slider = nullptr;
    RectTransform* fill = nullptr;
    RectTransform* handle = nullptr;
    std::vector<float> changes;
};

}  // namespace

TEST_F(SliderTest, ValueIsClampedRoundedAndShownByFillAndHandle) {
    struct Case {
        float minValue, maxValue;
        bool whole;
        float set, expected, normalised;
    };
    // The normalised value follows the clamped and rounded one: 12.5 in 10..20 gives 2.5 / 10 =
    // 0.25, and 3.6 in whole numbers becomes 4, so 0.4 and a fill 160 pixels wide.
    const Case cases[] = {
        {0, 1, false, 0.25f, 0.25f, 0.25f},
        {0, 1, false, 5.f, 1.f, 1.f},
        {0, 1, false, -2.f, 0.f, 0.f},
        {10, 20, false, 12.5f, 12.5f, 0.25f},
        {0, 10, true, 3.4f, 3.f, 0.3f},
        {0, 10, true, 3.6f, 4.f, 0.4f},
        {0, 10, true, 42.f, 10.f, 1.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.set << " in " << c.minValue << ".." << c.maxValue);
        // The limits go in before SetValue, which clamps against them. The slider is shared by the
        // cases and still holds the previous one's value here.
        slider->minValue = c.minValue;
        slider->maxValue = c.maxValue;
        slider->wholeNumbers = c.whole;
        slider->SetValue(c.set);
        EXPECT_FLOAT_EQ(slider->value(), c.expected);
        EXPECT_NEAR(slider->normalizedValue(), c.normalised, 1e-5f);
        EXPECT_NEAR(fill->anchorMax().x, c.normalised, 1e-5f);
        EXPECT_NEAR(handle->anchorMin().x, c.normalised, 1e-5f);
        EXPECT_NEAR(fill->ScreenRect().width(), 400.f * c.normalised, 1e-3f);
    }
}

// The comparison uses the stored value after clamping: 3 becomes 1 and is reported, and the 1 that
// follows is no change. SetValueWithoutNotify moves the value but leaves the list alone.
TEST_F(SliderTest, ChangesAreReportedOnlyWhenTheValueMoves) {
    slider->SetValue(0.2f);
    slider->SetValue(0.2f);
    slider->SetValue(3.f);  // clamped to 1
    slider->SetValue(1.f);
    slider->SetValueWithoutNotify(0.5f);
    EXPECT_EQ(changes, (std::vector<float>{0.2f, 1.f}));
    EXPECT_FLOAT_EQ(slider->value(), 0.5f);
}

TEST_F(SliderTest, PressingAndDraggingSetTheValueUnlessNotInteractable) {
    // The gauge runs from -200 to 200 around the screen's centre, so x = 100 gives 300 / 400.
    Down(Screen({100, 0}));  // three quarters along
    EXPECT_NEAR(slider->value(), 0.75f, 1e-4f);
    // The pointer is now outside the gauge, yet the drag goes on and the value stops at the
    // minimum.
    Move(Screen({-300, 0}));  // past the start
    EXPECT_FLOAT_EQ(slider->value(), 0.f);
    Up(Screen({-300, 0}));

    // The same press now counts from the right end, giving 1 - 0.75.
    slider->direction = Slider::Direction::RightToLeft;
    Down(Screen({100, 0}));
    EXPECT_NEAR(slider->value(), 0.25f, 1e-4f);
    Up(Screen({100, 0}));

    slider->interactable = false;
    // This spot is far from where 0.25 lies, so an accepted press would show in the value.
    Down(Screen({-200, 0}));
    EXPECT_NEAR(slider->value(), 0.25f, 1e-4f);
    Up(Screen({-200, 0}));
}

TEST_F(SliderTest, ValueTweenEndsOnTheTargetAndStaysInRange) {
    slider->SetValue(0.2f);
    DOValue(*slider, 1.f, 0.3f).SetEase(Ease::Linear);
    for (int i = 0; i < 9; ++i) Frame();  // 0.15 s
    EXPECT_NEAR(slider->value(), 0.6f, 0.02f);
    // Twelve more frames bring the total to 0.35 s, past the tween's 0.3 s.
    for (int i = 0; i < 12; ++i) Frame();
    EXPECT_FLOAT_EQ(slider->value(), 1.f);

    // The target lies above the maximum of 1, so neither the value nor a report may exceed 1 along
    // the way.
    DOValue(*slider, 5.f, 0.1f);
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_FLOAT_EQ(slider->value(), 1.f);
    EXPECT_TRUE(changes.size() >= 2u);
    for (float v : changes) EXPECT_LE(v, 1.f);

    // Killing by the slider stops its tween where it is.
    DOValue(*slider, 0.f, 1.f);
    // One frame gets the tween under way. DOKill then returns 1, the number of tweens it stopped,
    // so the two finished ones no longer count.
    Frame();
    EXPECT_EQ(DOKill(slider), 1);
    float stopped = slider->value();
    Frame();
    EXPECT_EQ(slider->value(), stopped);
}

TEST_F(UiFixture, WidgetTweensMoveTheirValuesWithTheDefaultEase) {
    RectTransform& skip = MakeRect("Skip", nullptr, {1, 1}, {1, 1}, {0.5f, 0.5f}, {186, -470}, {280, 140});
    Image& img = *skip.gameObject().AddComponent<Image>();
    img.color = Color(1, 1, 1, 1);
    Text& label = *MakeRect("Label", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 50})
                       .gameObject()
                       .AddComponent<Text>();
    CanvasGroup& group = *canvas->gameObject().AddComponent<CanvasGroup>();

    DOAnchorPos(skip, {-160, -471}, 0.5f);
    DOFade(img, 0.f, 0.5f);
    DOColor(label, Color(1, 0, 0, 1), 0.5f);
    DOFade(group, 0.5f, 0.5f);
    DOSizeDelta(skip, {380, 140}, 0.5f);
    // Raised so that a tick of 0.25 s stays under the limit for a single step.
    world.time.maximumDeltaTime = 1.f;
    world.Tick(0.25f);
    // Half the time with ease-out quadratic covers three quarters of the way.
    EXPECT_NEAR(skip.anchoredPosition().x, 186.f + (-160.f - 186.f) * 0.75f, 1e-2f);
    EXPECT_NEAR(img.color.a, 0.25f, 1e-3f);
    // The label was given no colour, so its red starts at a new Text's 0.196 and reaches 0.196 +
    // 0.804 x 0.75 = 0.799.
    EXPECT_NEAR(label.color.r, 0.196f + (1.f - 0.196f) * 0.75f, 1e-3f);
    EXPECT_NEAR(group.alpha, 1.f - 0.5f * 0.75f, 1e-3f);
    world.Tick(0.25f);
    EXPECT_EQ(skip.anchoredPosition(), Vec2(-160, -471));
    EXPECT_EQ(skip.sizeDelta(), Vec2(380, 140));
    EXPECT_EQ(img.color.a, 0.f);
    EXPECT_EQ(label.color, Color(1, 0, 0, 1));
    EXPECT_EQ(group.alpha, 0.5f);
    // The anchor is at the right edge, x = 1080. The size tween does not shift the centre because
    // the pivot is in the middle.
    EXPECT_NEAR(skip.ScreenRect().center().x, 1080.f - 160.f, 1e-2f) << "the Transform moved with it";

    // The single-axis moves leave the other axis alone.
    DOAnchorPosY(skip, -400.f, 0.1f);
    // Both tweens run at once on one position, so each may write only its own axis or it would
    // undo the other.
    DOAnchorPosX(skip, 0.f, 0.1f);
    world.Tick(0.1f);
    EXPECT_EQ(skip.anchoredPosition(), Vec2(0, -400));
}
