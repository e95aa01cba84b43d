// The nine tutorial cards of the game scene, as a player sees them: each has a picture of its
// own, its title and text fit inside the card, and the bobbing arrow covers neither text,
// picture nor the OK button anywhere along its bob. The first-stage hints show one picture each.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "GameSceneTest.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "presentation/UiPd_TutorialButton.h"

namespace {

constexpr int kCards = 9;
// Text keeps this far from the card's edges: the card's rim and a little air.
constexpr float kCardMargin = 60.f;

class TutorialCards : public GameSceneTest {};

engine::UiRect Moved(engine::UiRect r, engine::Vec2 by) {
    r.min += by;
    return r;
}

// Where a child of the card panel sits in the panel's own units (relative to its pivot).
engine::Vec2 PlaceInPanel(engine::GameObject& o) {
    const auto* rt = o.GetComponent<engine::RectTransform>();
    return rt->AnchorReference() + rt->anchoredPosition();
}

engine::UiRect RectInPanel(engine::GameObject& o) {
    return Moved(o.GetComponent<engine::RectTransform>()->rect(), PlaceInPanel(o));
}

engine::UiRect InkInPanel(engine::GameObject& o) {
    return Moved(o.GetComponent<engine::Text>()->InkBounds(), PlaceInPanel(o));
}

bool Inside(const engine::UiRect& inner, const engine::UiRect& outer) {
    return inner.xMin() >= outer.xMin() && inner.yMin() >= outer.yMin() && inner.xMax() <= outer.xMax() &&
           inner.yMax() <= outer.yMax();
}

}  // namespace

TEST_F(TutorialCards, EachCardShowsItsOwnPicture) {
    std::set<std::string> pictures;
    for (int i = 0; i < kCards; ++i) {
        const std::string card = "/Canvas/TutRoot/Tut" + std::to_string(i);
        SCOPED_TRACE(card);
        const engine::Sprite* s = Obj(card + "/Panel/Picture").GetComponent<engine::Image>()->sprite;
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(pictures.insert(s->name).second) << s->name << " is shown on two cards";
    }
    // Nor do the cards borrow the first stage's hint pictures.
    for (const char* hint : {"/Canvas/FirstStart/TutMoving", "/Canvas/FirstStart/TutTimeback"}) {
        const engine::Sprite* s = Obj(hint).GetComponent<engine::Image>()->sprite;
        ASSERT_NE(s, nullptr) << hint;
        EXPECT_FALSE(pictures.count(s->name)) << s->name;
    }
}

TEST_F(TutorialCards, TitleAndTextFitAndTheArrowCoversNothing) {
    for (int i = 0; i < kCards; ++i) {
        const std::string card = "/Canvas/TutRoot/Tut" + std::to_string(i);
        SCOPED_TRACE(card);
        engine::GameObject& panel = Obj(card + "/Panel");
        const engine::UiRect bounds = panel.GetComponent<engine::RectTransform>()->rect();
        const engine::UiRect inner =
            engine::UiRect::FromMinMax(bounds.min + engine::Vec2(kCardMargin), bounds.max() - engine::Vec2(kCardMargin));

        const engine::UiRect title = InkInPanel(Obj(card + "/Panel/Title"));
        const engine::UiRect body = InkInPanel(Obj(card + "/Panel/Body"));
        ASSERT_GT(title.width(), 0.f);
        ASSERT_GT(body.width(), 0.f);
        EXPECT_TRUE(Inside(title, inner)) << "the title runs over the card's rim";
        EXPECT_TRUE(Inside(body, inner)) << "the text runs over the card's rim";

        // The arrow bobs between where it stands and the popup's m_moveY.
        engine::GameObject& arrowObj = Obj(card + "/Panel/Arrow");
        const auto* popup = Obj(card).GetComponent<UiPd_TutorialButton>();
        ASSERT_NE(popup, nullptr);
        ASSERT_EQ(popup->m_tfarrow, &arrowObj.transform());
        const engine::UiRect arrowAtRest = RectInPanel(arrowObj);
        const float bob = popup->m_moveY - arrowObj.GetComponent<engine::RectTransform>()->anchoredPosition().y;
        const engine::UiRect arrowBobbed = Moved(arrowAtRest, engine::Vec2(0.f, bob));
        const engine::UiRect sweep =
            engine::UiRect::FromMinMax(glm::min(arrowAtRest.min, arrowBobbed.min), glm::max(arrowAtRest.max(), arrowBobbed.max()));
        const std::pair<const char*, engine::UiRect> others[] = {
            {"title", title},
            {"text", body},
            {"picture", RectInPanel(Obj(card + "/Panel/Picture"))},
            {"OK button", RectInPanel(Obj(card + "/Panel/OkButton"))}};
        for (const auto& [what, r] : others) EXPECT_FALSE(sweep.Overlaps(r)) << "the arrow covers the " << what;
        EXPECT_TRUE(Inside(sweep, bounds)) << "the arrow leaves the card";
    }
}
