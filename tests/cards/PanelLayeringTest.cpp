// What covers what on screen in the real game scene: a modal panel (tutorial card, settings
// board) and the white wipe between stages draw over the cross-promotion tile, so the tile is
// dimmed and hidden with the play area, while the advertising canvas (the ad loading panel)
// stays over all of them. Read from the interface's back-to-front draw list.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "GameSceneTest.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiTree.h"

namespace {


class PanelLayering : public GameSceneTest {
protected:

    struct Span {
        int first = -1;  // back-most graphic of the subtree in the draw list
        int last = -1;   // front-most
    };
    // Where the graphics of `root`'s subtree fall in the draw list.
    Span SpanOf(const engine::UiTree& tree, const engine::GameObject& root) {
        Span s;
        const auto& items = tree.items();
        for (int i = 0; i < int(items.size()); ++i)
            for (const engine::GameObject* o = &items[i].graphic->gameObject(); o; o = o->parent())
                if (o == &root) {
                    if (s.first < 0) s.first = i;
                    s.last = i;
                    break;
                }
        return s;
    }

};

}  // namespace

TEST_F(PanelLayering, CoversOfThePromotionTile) {
    engine::GameObject* tile = nullptr;
    for (const char* path : {"/PromoCanvas/CrossPromotion", "/AdCanvas/CrossPromotion"})
        if (!tile) tile = world->scene().Find(path);
    ASSERT_NE(tile, nullptr) << "no cross-promotion tile in the game scene";

    // Everything that may stand over the play area at once, shown together.
    const char* covers[] = {"/Canvas/TutRoot", "/Canvas/TutRoot/Tut0", "/Canvas/SettingsPanel", "/Canvas/Swipe",
                            "/AdCanvas/AdLoadingPanel"};
    for (const char* path : covers) Obj(path).SetActive(true);
    engine::UiTree tree;
    tree.Collect(world->scene());

    const Span promo = SpanOf(tree, *tile);
    ASSERT_GE(promo.first, 0) << "the tile draws nothing";
    for (const char* path : {"/Canvas/TutRoot/Tut0", "/Canvas/SettingsPanel", "/Canvas/Swipe", "/AdCanvas/AdLoadingPanel"}) {
        SCOPED_TRACE(path);
        const Span cover = SpanOf(tree, Obj(path));
        ASSERT_GE(cover.first, 0) << "draws nothing";
        EXPECT_GT(cover.first, promo.last) << "the tile draws over it";
    }
    // The ad loading panel stays in front of the game's own panels and wipe.
    const Span loading = SpanOf(tree, Obj("/AdCanvas/AdLoadingPanel"));
    for (const char* path : {"/Canvas/TutRoot/Tut0", "/Canvas/SettingsPanel", "/Canvas/Swipe"}) {
        SCOPED_TRACE(path);
        EXPECT_GT(loading.first, SpanOf(tree, Obj(path)).last) << "it draws over the ad loading panel";
    }
}
