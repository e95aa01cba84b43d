// The one-time tutorial popups: which popup opens, how it pops in, and how its OK button hands
// the stage to the player.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "camera/CameraManager.h"
#include "common/PrefKeys.h"
#include "common/eGameState.h"
#include "engine/core/World.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "flow/InGameManager.h"
#include "presentation/TutorialManager.h"
#include "presentation/UiPd_TutorialButton.h"
#include "presentation/UiPd_TutorialHuman.h"

using engine::Vec3;

// Builds by hand the few objects that a popup touches: the game manager's state and overlay, seven
// popups under one root with only popup 1 filled in, and the tutorial manager. The preferences
// store is optional, and tests that need it call UsePrefs().
class TutorialPopupTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Scene& scene = world.scene();
        // The game manager is never started here; only its instance, state and overlay are used.
        engine::GameObject& flow = scene.CreateObject("GameManager");
        flow.SetActive(false);
        game = flow.AddComponent<InGameManager>();
        InGameManager::uniqueInstance = game;
        game->m_touchToStartObj = &Make("TouchToStart");
        game->m_objGameTitle = {&Make("Title0"), &Make("Title1")};
        // Left visible while the prompt and both titles are hidden. A test that finds it hidden
        // afterwards therefore knows that showing the title did it.
        game->m_objMainUi = &Make("MainUi");
        game->m_touchToStartObj->SetActive(false);
        for (auto* t : game->m_objGameTitle) t->SetActive(false);

        root = &Make("TutRoot");
        // The popups are created in index order because their place under the root decides which
        // tutorial opens them: 1 for Lever, 4 for Mine.
        for (int i = 0; i < 7; ++i) {
            engine::GameObject& p = Make("Tut" + std::to_string(i), Vec3(0.f), root);
            p.SetActive(false);
            popups.push_back(&p);
        }
        // Popup 1 carries a full popup: its window, a panel with an arrow, and the OK button.
        window = &Make("Window", Vec3(0.f), popups[1]);
        panel = &Make("Panel", Vec3(0.f), window);
        // The height of 2 here and the m_moveY of 5 below are the two ends of the arrow's bobbing.
        arrow = &Make("Arrow", Vec3(0.f, 2.f, 0.f), panel);
        ok = Make("Ok", Vec3(0.f), window).AddComponent<engine::Button>();
        popup = window->AddComponent<UiPd_TutorialButton>();
        popup->m_buttonOk = ok;
        popup->m_tfTutorial = &panel->transform();
        popup->m_tfarrow = &arrow->transform();
        popup->m_moveY = 5.f;
        // The window shrinks, but it is this outer popup object that is switched off when closing
        // ends.
        popup->m_objParent = popups[1];

        tutorials = Make("TutorialManager").AddComponent<TutorialManager>();
        // Set before the first frame below, by whose end the manager has gathered the popups from
        // under this root.
        tutorials->m_objTutRoot2 = root;
        Step(1.f / 60.f);
    }
    // The pointer is cleared first so that the world does not keep a closed store. It also matters
    // for destruction: prefs_ is declared after world and so is destroyed before it.
    void TearDown() override {
        world.prefs = nullptr;
        if (prefs_) {
            prefs_->Close();
            std::filesystem::remove(prefsPath_);
        }
    }
    engine::GameObject& Make(const std::string& name, Vec3 pos = Vec3(0.f), engine::GameObject* parent = nullptr) {
        engine::GameObject& o = world.scene().CreateObject(name, parent ? &parent->transform() : nullptr);
        o.transform().SetLocalPosition(pos);
        return o;
    }
    void Step(float seconds) {
        const int n = std::max(1, int(std::lround(seconds * 60.f)));
        for (int i = 0; i < n; ++i) world.Tick(1.f / 60.f);
    }
    // Starts from an empty store, in a file named after the process so that runs side by side stay
    // apart. Without this call the world has no store, and closing a popup behaves as if the title
    // had never been shown.
    void UsePrefs() {
        prefsPath_ = ::testing::TempDir() + "/tutorial_prefs_" + std::to_string(::getpid()) + ".db";
        std::filesystem::remove(prefsPath_);
        prefs_ = std::make_unique<engine::PrefsStore>();
        ASSERT_TRUE(prefs_->Open(prefsPath_));
        world.prefs = prefs_.get();
    }
    static float ScaleOf(const engine::GameObject& o) { return o.transform().localScale().x; }

    engine::World world;
    InGameManager* game = nullptr;
    TutorialManager* tutorials = nullptr;
    engine::GameObject* root = nullptr;
    std::vector<engine::GameObject*> popups;
    engine::GameObject *window = nullptr, *panel = nullptr, *arrow = nullptr;
    engine::Button* ok = nullptr;
    UiPd_TutorialButton* popup = nullptr;
    std::unique_ptr<engine::PrefsStore> prefs_;
    std::string prefsPath_;
};

// Asking for Mine must open popup 4 and leave the other six closed.
TEST_F(TutorialPopupTest, PopupsAreTheRootsChildrenInTutorialOrder) {
    EXPECT_EQ(TutorialManager::uniqueInstance, tutorials);
    ASSERT_EQ(tutorials->m_objTutorial2.size(), 7u);
    for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(tutorials->m_objTutorial2[i], popups[i]);

    tutorials->SetActiveTutorial(eTutorial::Mine);
    for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(popups[i]->activeSelf(), i == 4) << i;
    tutorials->SetActiveTutorial(eTutorial::None);  // no such popup: nothing
    EXPECT_EQ(root->transform().childCount(), 7);
}

// The panel is full by 0.35 s, and the OK button grows after it and is full by 0.6 s. The arrow
// reaches 5 at 0.6 s and is back at 2 by 0.85 s, so its bobbing begins when the panel is up.
TEST_F(TutorialPopupTest, PopupGrowsInBobsItsArrowAndShowsOkRightAfter) {
    tutorials->SetActiveTutorial(eTutorial::Lever);
    EXPECT_FLOAT_EQ(ScaleOf(*panel), 0.f);
    EXPECT_FLOAT_EQ(ScaleOf(ok->gameObject()), 0.f);
    Step(0.2f);
    EXPECT_GT(ScaleOf(*panel), 0.f);
    EXPECT_LT(ScaleOf(*panel), 1.f);
    Step(0.15f);
    EXPECT_FLOAT_EQ(ScaleOf(*panel), 1.f);
    // The OK button grows in as soon as the panel is up: a reader is never kept waiting.
    Step(0.1f);
    EXPECT_GT(ScaleOf(ok->gameObject()), 0.f);
    // The arrow bobs between its place and m_moveY, a quarter second each way.
    Step(0.15f);
    EXPECT_FLOAT_EQ(ScaleOf(ok->gameObject()), 1.f);
    EXPECT_NEAR(arrow->transform().localPosition().y, 5.f, 0.05f);
    Step(0.25f);
    EXPECT_NEAR(arrow->transform().localPosition().y, 2.f, 0.05f);
}

// By 0.7 s the OK button has its full size. The second tap comes 0.1 s after the first, while the
// popup is still closing.
TEST_F(TutorialPopupTest, OkTappedTwiceClosesOnceAndLeavesTheTitleUp) {
    UsePrefs();  // the first close records that the title was shown
    game->m_curGameState = eGameState::Ready;
    tutorials->SetActiveTutorial(eTutorial::Lever);
    Step(0.7f);
    ok->Press();
    Step(0.1f);
    // The store makes a second close visible: the first one records the title as shown, so another
    // would take the path straight to play, hiding the prompt and showing the main interface.
    ok->Press();  // a second tap while the card shrinks
    Step(0.5f);
    EXPECT_FALSE(popups[1]->activeSelf());
    EXPECT_EQ(game->m_curGameState, eGameState::Start);
    // A second close would take the title straight down again.
    EXPECT_TRUE(game->m_touchToStartObj->activeSelf());
    EXPECT_FALSE(game->m_objMainUi->activeSelf());
}

// The state must not change until the shrinking is over. At 0.2 s after the tap the window is
// smaller but the popup is open and the game still Ready; by 0.4 s it is closed and play has
// started.
TEST_F(TutorialPopupTest, OkShrinksThePopupThenShowsTheTitleAndStartsPlay) {
    game->m_curGameState = eGameState::Ready;
    tutorials->SetActiveTutorial(eTutorial::Lever);
    Step(2.5f);
    ok->Press();
    Step(0.2f);
    EXPECT_LT(ScaleOf(*window), 1.f);
    EXPECT_TRUE(popups[1]->activeSelf());
    EXPECT_EQ(game->m_curGameState, eGameState::Ready);
    Step(0.2f);
    EXPECT_FALSE(popups[1]->activeSelf());
    EXPECT_EQ(game->m_curGameState, eGameState::Start);
    // The title overlay had not been shown in this run: closing the popup shows it.
    EXPECT_TRUE(game->m_touchToStartObj->activeSelf());
    EXPECT_FALSE(game->m_objMainUi->activeSelf());
}

TEST_F(TutorialPopupTest, OkAfterTheTitleWasShownGoesStraightToPlay) {
    UsePrefs();
    // Marks the title as already shown, which makes closing skip it.
    prefs_->SetInt(PrefKeys::IsFirstEnter, 1);
    // Hidden beforehand, so finding it visible at the end proves that the close brought it up.
    game->m_objMainUi->SetActive(false);
    tutorials->SetActiveTutorial(eTutorial::Lever);
    Step(2.5f);
    ok->Press();
    Step(0.4f);
    EXPECT_EQ(game->m_curGameState, eGameState::Start);
    EXPECT_FALSE(game->m_touchToStartObj->activeSelf());
    EXPECT_TRUE(game->m_objMainUi->activeSelf());
}

// The schedule itself belongs to the camera rig; these are the cases where a popup meets it.
TEST_F(TutorialPopupTest, SlotFourteenSeenBeforeStartsPlayWithoutTouchingTheTitle) {
    CameraManager* cam = Make("Main Camera").AddComponent<CameraManager>();
    // The camera manager joins after SetUp has ticked, so it gets a first frame of its own before
    // it is used.
    Step(1.f / 60.f);
    struct Case {
        int slot;
        bool seen;
        eGameState state;
        int openedPopup;  // -1: none
        bool promptShown;
    };
    // A new slot 14 opens popup 4 and the game waits in Ready. Once seen, no popup opens and play
    // starts at once, without the prompt. Slot 2, also seen, starts play too but does show the
    // prompt.
    const Case cases[] = {
        {14, false, eGameState::Ready, 4, false},
        {14, true, eGameState::Start, -1, false},
        {2, true, eGameState::Start, -1, true},
    };
    // The rows share one world, so popups, prompt, state and seen flags are all put back before
    // each.
    for (const Case& c : cases) {
        SCOPED_TRACE("slot " + std::to_string(c.slot) + (c.seen ? " seen" : " new"));
        for (auto* p : popups) p->SetActive(false);
        game->m_touchToStartObj->SetActive(false);
        game->m_curGameState = eGameState::Ready;
        game->m_curStage = c.slot;
        cam->m_isTutFinish.fill(false);
        // The flags are indexed by popup and not by slot: slot 14 belongs to popup 4 and slot 2 to
        // popup 1.
        if (c.seen) cam->m_isTutFinish[c.slot == 14 ? 4 : 1] = true;
        cam->CameraZoomOut();
        Step(1.2f);
        EXPECT_EQ(game->m_curGameState, c.state);
        for (int i = 0; i < 7; ++i) EXPECT_EQ(popups[std::size_t(i)]->activeSelf(), i == c.openedPopup) << i;
        EXPECT_EQ(game->m_touchToStartObj->activeSelf(), c.promptShown);
    }
}

// One figure walks and the other stays put, and both must show the picture they were given. The
// second gets neither the moving flag nor a target.
TEST_F(TutorialPopupTest, FigureShowsItsPictureAndWalksToWhereTheAlterEgoStood) {
    engine::Sprite pose;
    pose.name = "pose_b";
    engine::GameObject& ego = Make("AlterEgo", Vec3(10.f, 0.f, 0.f));
    engine::GameObject& walker = Make("Walker", Vec3(0.f));
    walker.AddComponent<engine::Image>();
    auto* human = walker.AddComponent<UiPd_TutorialHuman>();
    human->m_isMoving = true;
    human->m_sptB = &pose;
    human->m_tfAlterEgo = &ego.transform();
    engine::GameObject& still = Make("Still", Vec3(-3.f, 0.f, 0.f));
    still.AddComponent<engine::Image>();
    auto* stillHuman = still.AddComponent<UiPd_TutorialHuman>();
    stillHuman->m_sptB = &pose;
    // Checked before any frame has run, so the figure has to find its image as soon as it is
    // added. That is why the Image goes on the object first.
    ASSERT_NE(human->m_imgMine, nullptr);

    Step(1.f / 60.f);
    EXPECT_EQ(human->m_imgMine->sprite, &pose);
    EXPECT_EQ(stillHuman->m_imgMine->sprite, &pose);
    // Moving the marker later does not change the goal.
    ego.transform().SetPosition(Vec3(50.f, 0.f, 0.f));
    // The marker now stands at 50, yet the walk must still end at 10, because the goal was fixed
    // during the first frame.
    Step(0.5f);
    const float mid = walker.transform().position().x;
    EXPECT_GT(mid, 0.f);
    EXPECT_LT(mid, 10.f);
    Step(0.45f);
    EXPECT_NEAR(walker.transform().position().x, 10.f, 0.05f);
    // About 0.97 s after the start the walker has arrived; these six frames carry it past the end
    // of the loop and back near 0.
    Step(0.1f);
    EXPECT_LT(walker.transform().position().x, 2.f) << "it starts over from where it began";
    EXPECT_FLOAT_EQ(still.transform().position().x, -3.f);
}
