// The in-play interface: the wiring of every button, the touch-to-start blink, the settings panel
// and its switches, the in-play retry and skip, the fail panel and the development buttons.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ButtonStage.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/render/TrailRenderer.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/StateDump.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTweens.h"
#include "flow/InGameManager.h"
#include "player/Joystick.h"
#include "player/PlayerManager.h"
#include "presentation/SoundManager.h"

using engine::GameObject;

namespace {

// The order matters: the dump test expects the manager's keys in exactly this sequence. The
// endings matter too, because the same test picks the kind of object to build for a field from the
// last letters of its name.
const char* const kButtonFields[] = {
    "m_touchToStartImg", "m_settingButton",   "m_settingCloseButton", "m_settingBGObj",   "m_settingBGAnim",
    "m_vibrateButton",   "m_vibrateImg",      "m_vibrateSpt",         "m_bgmSoundButton", "m_bgmSoundImg",
    "m_bgmSoundSpt",     "m_soundButton",     "m_soundImg",           "m_soundSpt",       "m_skipButton",
    "m_newChapterButton", "m_failObj",        "m_failRetryButton",    "m_failSkipButton", "m_retryButtonTmp",
    "m_previousButtonTmp", "m_nextButtonTmp"};

// Counts components, not points. A trail that was cleared still counts and a trail that was
// removed does not, which is how the retry tests and the stage change tests differ.
int TrailCount(const PlayerManager& p) {
    int n = 0;
    for (GameObject* o : p.m_trailRendererObj) n += o->GetComponent<engine::TrailRenderer>() ? 1 : 0;
    return n;
}

}  // namespace

// ---- fields and wiring ------------------------------------------------------------------

TEST(ButtonFields, SceneFileSetsEveryButtonFieldAndTheDumpListsThemInOrder) {
    GameTestWorld w;
    // The scene is put together from the field names. For example m_settingButton gives an object
    // named settingButton with a Button on it, and the manager's field refers to it by the path
    // /settingButton.
    engine::Json objects = engine::Json::array();
    engine::Json manager = {{"type", "InGameManager"}};
    for (const char* field : kButtonFields) {
        const std::string name = field;
        // Picture lists stay empty arrays, since the scene has no object for them to refer to. The
        // key is still given, so that the loader has to accept it.
        if (name.ends_with("Spt")) {
            manager[name] = engine::Json::array();
            continue;
        }
        const std::string objName = name.substr(2);
        // Names that end in neither Img nor Anim fall through to Button. That covers the ones
        // ending in Tmp, such as m_retryButtonTmp.
        const char* type = name.ends_with("Img") ? "Image" : name.ends_with("Anim") ? "Animator" : "Button";
        engine::Json obj = {{"name", objName}};
        // A field ending in Obj refers to the object itself, so its object needs no component.
        if (!name.ends_with("Obj")) obj["components"] = engine::Json::array({{{"type", type}}});
        objects.push_back(obj);
        manager[name] = "/" + objName;
    }
    objects.push_back({{"name", "GameManager"}, {"components", engine::Json::array({manager})}});
    std::vector<std::string> errors;
    ASSERT_TRUE(engine::SceneLoader::LoadJson(w.world, {{"objects", objects}}, "buttons.json", errors))
        << (errors.empty() ? "" : errors.front());

    InGameManager& game = *w.Obj("/GameManager").GetComponent<InGameManager>();
    // These checks take samples of each kind of reference: a button, a plain object, an animator,
    // an image and a Tmp button.
    EXPECT_EQ(game.m_settingButton, w.Obj("/settingButton").GetComponent<engine::Button>());
    EXPECT_EQ(game.m_settingBGObj, &w.Obj("/settingBGObj"));
    EXPECT_EQ(game.m_settingBGAnim, w.Obj("/settingBGAnim").GetComponent<engine::Animator>());
    EXPECT_EQ(game.m_soundImg, w.Obj("/soundImg").GetComponent<engine::Image>());
    EXPECT_EQ(game.m_nextButtonTmp, w.Obj("/nextButtonTmp").GetComponent<engine::Button>());

    const engine::Json dump = engine::StateDump::Dump(w.world);
    const engine::Json* obj = engine::StateDump::FindObject(dump, "/GameManager");
    ASSERT_NE(obj, nullptr);
    const engine::Json* comp = engine::StateDump::FindComponent(*obj, "InGameManager");
    ASSERT_NE(comp, nullptr);
    // The list is filled in the order in which the dump gives its keys, and keys outside
    // kButtonFields are skipped. The comparison below therefore fails on a missing field as well
    // as on a changed order.
    std::vector<std::string> dumped;
    for (auto it = comp->begin(); it != comp->end(); ++it)
        for (const char* f : kButtonFields)
            if (it.key() == f) dumped.push_back(it.key());
    EXPECT_EQ(dumped, std::vector<std::string>(std::begin(kButtonFields), std::end(kButtonFields)));
    // References come back out as the same scene paths that went in.
    EXPECT_EQ((*comp)["m_failObj"], "/failObj");
    EXPECT_EQ((*comp)["m_vibrateButton"], "/vibrateButton");
}

TEST(ButtonWiring, EveryButtonGetsOneHandlerAndEmptyOnesAreLeftOut) {
    {
        ButtonStage b;
        // The handlers are counted after one frame, by which time the manager has to have added
        // them. The count must be exactly 1: with two handlers on a switch, a single press would
        // flip it twice and seem to do nothing.
        b.w.Tick();
        for (engine::Button* button : {b.setting, b.settingClose, b.vibrate, b.bgm, b.sound, b.retry, b.skip,
                                       b.newChapter, b.failRetry, b.failSkip, b.retryTmp, b.previousTmp, b.nextTmp})
            EXPECT_EQ(button->onClick.listenerCount(), 1) << button->gameObject().name();
    }
    {
        ButtonStage b(/*withButtons=*/false);
        b.w.Tick();
        for (engine::Button* button : {b.setting, b.vibrate, b.failRetry, b.nextTmp})
            EXPECT_EQ(button->onClick.listenerCount(), 0) << button->gameObject().name();
        // With the references empty, a press must change nothing: the panel stays closed and the
        // vibration flag stays on.
        b.setting->Press();
        b.vibrate->Press();
        EXPECT_FALSE(b.settingPanel->activeSelf());
        EXPECT_TRUE(b.game->m_isVibrateOn);
    }
}

// ---- touch-to-start blink -----------------------------------------------------------------

TEST(TitleBlink, FadesLinearlyToAQuarterAndBackWithoutEnd) {
    ButtonStage b;
    // (frame, alpha): one second down to 0.25 in a straight line, then the same way back.
    const std::pair<int, float> samples[] = {{15, 0.8125f}, {30, 0.625f}, {60, 0.25f},  {75, 0.4375f},
                                             {90, 0.625f},  {120, 1.f},   {150, 0.625f}, {180, 0.25f}};
    // The samples hold absolute frame numbers, so the loop ticks only the difference and the table
    // has to stay in ascending order. At frame 15 a quarter of the way down gives 1 - 0.75 x 0.25
    // = 0.8125, and at frame 75 a quarter of the way back gives 0.25 + 0.75 x 0.25 = 0.4375.
    int frame = 0;
    for (auto [at, alpha] : samples) {
        b.w.Tick(at - frame);
        frame = at;
        EXPECT_NEAR(b.touchToStart->color.a, alpha, 0.01f) << "frame " << at;
    }
    // A full cycle takes two seconds, so this adds ten more cycles. A blink with a small fixed
    // number of loops would have ended by then.
    b.w.TickSeconds(20.f);
    EXPECT_TRUE(engine::DOIsTweening(static_cast<const engine::Component*>(b.touchToStart)));
    EXPECT_GE(b.touchToStart->color.a, 0.25f - 1e-4f);
}

TEST(TitleBlink, AHiddenPictureDoesNotBlinkAndLosesItsTweens) {
    ButtonStage b;
    // The picture is hidden before the first frame, so the manager finds it inactive from the
    // start.
    b.touchToStart->gameObject().SetActive(false);
    // This tween stands in for one that is already running on the picture. Left alive, it would
    // lower the alpha during the 30 frames, so an alpha of exactly 1 shows that it was killed
    // before it had any effect.
    engine::DOFade(*b.touchToStart, 0.f, 1.f);
    b.w.Tick(30);
    EXPECT_FALSE(engine::DOIsTweening(static_cast<const engine::Component*>(b.touchToStart)));
    EXPECT_EQ(b.touchToStart->color.a, 1.f);
}

// ---- settings panel and switches ----------------------------------------------------------

TEST(SettingsPanel, OpenHidesTheStickAndShowsThePanelCloseRestoresTheClock) {
    ButtonStage b;
    b.w.Tick();
    // The stick has to be visible first, or the 0 after the press would prove nothing.
    ASSERT_EQ(b.joystickGroup->alpha, 1.f);

    b.setting->Press();
    EXPECT_EQ(b.joystickGroup->alpha, 0.f);
    EXPECT_TRUE(b.settingPanel->activeSelf());
    EXPECT_EQ(b.w.world.time.timeScale, 1.f) << "opening pauses nothing by itself";
    // The press only sets the trigger; the state name is read after a frame in which the animator
    // can follow it.
    b.w.Tick();
    EXPECT_EQ(b.settingAnim->currentStateName(), "Shown");

    // The panel's own component stops the clock; the close button starts it again.
    b.w.world.time.timeScale = 0.f;
    // The clock was set to 0 by hand above, so the 1 that follows can only come from this press.
    b.settingClose->Press();
    EXPECT_EQ(b.w.world.time.timeScale, 1.f);
    b.w.Tick();
    EXPECT_EQ(b.settingAnim->currentStateName(), "Hidden");
    EXPECT_TRUE(b.settingPanel->activeSelf()) << "hiding the panel is its own component's job";
}

TEST(SettingsPanel, NewChapterCloseHidesThePanel) {
    ButtonStage b;
    b.w.Tick();
    b.newChapter->Press();
    EXPECT_FALSE(b.newChapterPanel->activeSelf());
}

TEST(Switches, EachFlipsFlagPictureAndSoundAndTwoPressesRestoreAll) {
    // The entries are functions of the stage because a new stage is built for each case, after the
    // table itself has been made. The flag is checked twice, once on the game manager and once in
    // the sound manager's static member, since both must agree.
    struct Case {
        const char* name;
        std::function<engine::Button*(ButtonStage&)> button;
        std::function<bool(ButtonStage&)> flag;
        std::function<engine::Image*(ButtonStage&)> img;
        std::function<engine::Sprite*(ButtonStage&, bool)> sprite;
        std::function<bool()> soundFlag;
        // The sound side as heard: vibration stored, music playing, effect sources enabled.
        std::function<bool(ButtonStage&)> heard;
    };
    const Case cases[] = {
        {"vibrate", [](ButtonStage& b) { return b.vibrate; }, [](ButtonStage& b) { return b.game->m_isVibrateOn; },
         [](ButtonStage& b) { return b.vibrateImg; },
         [](ButtonStage& b, bool on) { return on ? &b.vibrateOn : &b.vibrateOff; },
         [] { return SoundManager::m_isVibrateOn.get(); },
         [](ButtonStage& b) { return b.w.prefs.GetInt("SetVibrate", -1) == 1; }},
        {"music", [](ButtonStage& b) { return b.bgm; }, [](ButtonStage& b) { return b.game->m_isbgmSoundOn; },
         [](ButtonStage& b) { return b.bgmImg; }, [](ButtonStage& b, bool on) { return on ? &b.bgmOn : &b.bgmOff; },
         [] { return SoundManager::m_isBgmOn.get(); }, [](ButtonStage& b) { return b.music->isPlaying(); }},
        {"effects", [](ButtonStage& b) { return b.sound; }, [](ButtonStage& b) { return b.game->m_isSoundOn; },
         [](ButtonStage& b) { return b.soundImg; },
         [](ButtonStage& b, bool on) { return on ? &b.soundOn : &b.soundOff; },
         [] { return SoundManager::m_isEffectOn.get(); },
         [](ButtonStage& b) { return b.effectSources[0]->enabled() && b.effectSources[1]->enabled(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ButtonStage b;
        b.w.Tick();
        engine::Button* button = c.button(b);
        // Everything starts switched on, so the first press has to give off and the second on. The
        // order of this list is part of the test.
        for (bool expectOn : {false, true}) {
            button->Press();
            b.w.Tick();
            EXPECT_EQ(c.flag(b), expectOn);
            EXPECT_EQ(c.img(b)->sprite, c.sprite(b, expectOn));
            EXPECT_EQ(c.soundFlag(), expectOn);
            EXPECT_EQ(c.heard(b), expectOn);
        }
    }
}

// The default of -1 tells a stored 0 from a key that was not written. The table test above
// compares only with 1 and could not see that difference.
TEST(Switches, VibrationStoresEveryPress) {
    ButtonStage b;
    b.w.Tick();
    b.vibrate->Press();
    EXPECT_EQ(b.w.prefs.GetInt("SetVibrate", -1), 0);
    b.vibrate->Press();
    EXPECT_EQ(b.w.prefs.GetInt("SetVibrate", -1), 1);
}

// ---- in-play retry and skip ----------------------------------------------------------------

TEST(InPlayRetry, ResetsInTheStageResetOrderAndHoldsPlayForTheIntro) {
    struct Case {
        bool ads;
        int shown;
    };
    // The four cases cross the advertising flag with the first stage and a later one. The slot is
    // 4 in each of them, so the hint has to depend on the displayed number and not on the slot.
    for (Case c : {Case{false, 1}, Case{false, 3}, Case{true, 1}, Case{true, 3}}) {
        SCOPED_TRACE(std::string(c.ads ? "ads on" : "ads off") + ", stage " + std::to_string(c.shown));
        ButtonStage b;
        b.game->m_adPrepare = c.ads;
        b.w.StoreProgress(4, c.shown);
        b.RunReady();
        // Trails are laid after the stage entry is over and before the press, so the zero counts
        // below are the retry's work.
        std::vector<engine::TrailRenderer*> trails = b.LayTrails();
        ASSERT_GT(trails[0]->positionCount(), 0);
        // Start is set by hand, as if the intro had ended. Reading Ready afterwards then shows
        // that the retry itself changed the state.
        b.game->m_curGameState = eGameState::Start;
        // Arming comes last before the press, so calls holds only what this press causes.
        b.ArmOrderProbes();

        b.retry->Press();
        // As at a stage entry, nothing moves until the respawn's camera intro sets Start again.
        EXPECT_EQ(b.game->m_curGameState, eGameState::Ready);
        EXPECT_EQ(b.joystickGroup->alpha, 0.f);
        EXPECT_EQ(trails[0]->positionCount(), 0);
        EXPECT_EQ(trails[1]->positionCount(), 0);
        EXPECT_EQ(TrailCount(*b.player), 2) << "cleared, not removed";
        // Stage reset: obstacles stop before the level objects are put back.
        EXPECT_EQ(b.calls, (std::vector<std::string>{"stop ObstacleA", "stop ObstacleB", "reset ResetA",
                                                      "reset ResetB"}));
        // The first-stage hint: the movement hint on stage 1, the whole panel away on any other.
        if (c.shown == 1) {
            EXPECT_TRUE(b.hintMoving->activeSelf());
        } else {
            EXPECT_FALSE(b.hintPanel->activeSelf());
        }
        // The AdBN key appears only when advertising is on. With it off the retry must leave the
        // stored settings without the key.
        EXPECT_EQ(b.w.prefs.HasKey("AdBN"), c.ads);
    }
}

TEST(InPlayRetry, NoRetryOfAnyKindOnceTheStageIsWon) {
    struct Case {
        const char* name;
        std::function<void(ButtonStage&)> press;
    };
    // The three buttons are checked against the same state, so a retry path that lacks the check
    // for Clear shows up under its own name.
    const Case cases[] = {
        {"in-play retry", [](ButtonStage& b) { b.retry->Press(); }},
        {"fail retry", [](ButtonStage& b) { b.failRetry->Press(); }},
        {"development retry", [](ButtonStage& b) { b.retryTmp->Press(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ButtonStage b;
        b.w.StoreProgress(4, 4);
        b.RunReady();
        b.game->m_curGameState = eGameState::Clear;
        b.ArmOrderProbes();
        c.press(b);
        // No entry in calls means that no probe tween was killed, so the press reached neither the
        // obstacles nor the level objects.
        EXPECT_TRUE(b.calls.empty()) << "the flight into the portal goes on to the next stage";
        EXPECT_EQ(b.game->m_curGameState, eGameState::Clear);
    }
}

TEST(InPlayRetry, TheFirstRetryOfARunLoadsTheBannerAndAClearThenShowsIt) {
    ButtonStage b;
    // The flag is set before the ready routine runs. After that AdBN goes to 1 on the first retry,
    // stays at 1 on the second and becomes 2 in GoNextStage.
    b.game->m_adPrepare = true;
    b.w.StoreProgress(4, 4);
    b.RunReady();
    b.retry->Press();
    EXPECT_EQ(b.w.prefs.GetInt("AdBN"), 1);
    b.retry->Press();
    EXPECT_EQ(b.w.prefs.GetInt("AdBN"), 1) << "later retries leave the banner alone";
    b.game->GoNextStage();
    EXPECT_EQ(b.w.prefs.GetInt("AdBN"), 2);
}

// Runs the retry on a loaded stage instead of the bare one, so the walk, the trail, the respawn
// and the intro are those of the scene. The trail and the start position are read from its objects
// by path.
TEST(InPlayRetry, OnTheTestStageClearsTrailsRespawnsAndPlaysOnAfterTheIntro) {
    GameTestWorld w;
    ASSERT_TRUE(w.LoadStage());
    ASSERT_TRUE(w.RunToStart());
    PlayerManager& p = w.player();
    const engine::Vec3 start = w.Obj("/Stages/Stage01/Start").transform().position();
    w.BeginWalk();
    w.TickSeconds(0.4f);
    w.Release();
    w.Tick();
    auto* trail = p.m_trailRendererObj[0]->GetComponent<engine::TrailRenderer>();
    ASSERT_NE(trail, nullptr);
    ASSERT_GT(trail->positionCount(), 0);
    // The player must be well away from the start, or the check that the retry brings it back
    // would pass without a respawn.
    ASSERT_GT(glm::length(p.transform().position() - start), 5.f);
    auto* retry = w.Obj("/Canvas/Retry").GetComponent<engine::Button>();
    ASSERT_TRUE(retry->interactable);
    ASSERT_NE(Joystick::m_canvasGroup, nullptr);
    // The group is made visible by hand, so the 0 after the press comes from the retry.
    Joystick::m_canvasGroup->alpha = 1.f;

    retry->Press();
    // These checks run without a frame in between: the press itself clears the trail, moves the
    // player back, holds play and hides the stick.
    EXPECT_EQ(trail->positionCount(), 0);
    EXPECT_LT(glm::length(p.transform().position() - start), 1e-3f);
    EXPECT_EQ(w.game().m_curGameState, eGameState::Ready);
    EXPECT_EQ(Joystick::m_canvasGroup->alpha, 0.f);
    EXPECT_FALSE(w.prefs.HasKey("AdBN"));
    // The intro ends within about a second and play goes on.
    int frames = 0;
    while (w.game().m_curGameState != eGameState::Start && frames++ < 120) w.Tick();
    // The loop above gives up after 120 frames, so a stage that stays in Ready fails here instead
    // of hanging the test.
    EXPECT_EQ(w.game().m_curGameState, eGameState::Start);
    EXPECT_GT(frames, 30) << "the intro plays first";
    EXPECT_TRUE(p.m_canTouch);
}

TEST(SkipButton, DoesNothingAtAllWithAdvertisingOff) {
    ButtonStage b;
    b.w.StoreProgress(6, 9);
    b.RunReady();
    b.game->m_curGameState = eGameState::Start;
    // The dump of the whole world is kept as text, so a change in whatever it lists shows up
    // without naming the fields one by one.
    const std::string before = engine::StateDump::ToText(engine::StateDump::Dump(b.w.world));
    // The number of live tweens is compared as well, so an animation started by the press is
    // noticed even before it has changed a value.
    const int tweens = engine::DOActiveCount();
    b.skip->Press();
    EXPECT_EQ(engine::StateDump::ToText(engine::StateDump::Dump(b.w.world)), before);
    EXPECT_EQ(engine::DOActiveCount(), tweens);
    // Waits out one more ready delay, since an advance that was only scheduled would not be
    // visible right after the press.
    b.RunReady();
    EXPECT_EQ(b.ActiveSlots(), std::vector<int>{6}) << "no stage advance later either";
    EXPECT_EQ(b.game->m_curGameState, eGameState::Start);
}

// ---- fail panel and development buttons ---------------------------------------------------

TEST(ResetPass, FailAndDevelopmentRetriesResetAsTheStageResetDoesWithoutReports) {
    struct Case {
        const char* name;
        std::function<void(ButtonStage&)> act;
        std::vector<std::string> order;
    };
    // Obstacles stop before the level objects are put back, or a routine left running would move
    // a piece after its reset.
    const std::vector<std::string> stopFirst{"stop ObstacleA", "stop ObstacleB", "reset ResetA", "reset ResetB"};
    const Case cases[] = {
        {"fail retry", [](ButtonStage& b) { b.failRetry->Press(); }, stopFirst},
        {"development retry", [](ButtonStage& b) { b.retryTmp->Press(); }, stopFirst},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ButtonStage b;
        b.w.StoreProgress(5, 5);
        b.RunReady();
        // Retry from the fail panel starts in End, the state after a death, so the Ready checked
        // below is set by the press.
        b.game->m_curGameState = eGameState::End;
        b.ArmOrderProbes();
        // Only the stored settings are compared. The reset changes other parts of the world, so
        // the full dump could not stay the same.
        const engine::Json prefsBefore = engine::StateDump::Dump(b.w.world)["prefs"];
        c.act(b);
        EXPECT_EQ(b.calls, c.order);
        EXPECT_EQ(engine::StateDump::Dump(b.w.world)["prefs"], prefsBefore) << "no advertising bookkeeping";
        EXPECT_EQ(b.game->m_curGameState, eGameState::Ready) << "play waits for the respawn's intro";
    }
    // The panel check uses a stage of its own, outside the table, because only the fail retry has
    // to close the fail panel here.
    ButtonStage b;
    b.w.Tick();
    b.failRetry->Press();
    EXPECT_FALSE(b.failPanel->activeSelf());
}

TEST(FailSkip, GoesToTheNextSlotWrapsToOneAndKeepsTheDisplayedNumber) {
    struct Case {
        int slot;
        int next;
    };
    // The middle case reaches the last slot without wrapping and the last one steps past it, so an
    // error of one at either side of 16 is caught.
    for (Case c : {Case{5, 6}, Case{15, 16}, Case{16, 1}}) {
        SCOPED_TRACE("slot " + std::to_string(c.slot));
        ButtonStage b;
        b.w.StoreProgress(c.slot, 40);
        b.RunReady();
        // Puts the trail components on first, so the count of 0 at the end means that they were
        // removed.
        b.player->SetTrailRenderer(true);
        ASSERT_EQ(TrailCount(*b.player), 2);

        b.failSkip->Press();
        // The new stage object is already active right after the press, before the ready routine
        // has run. The routine that follows must then keep the same slot and not advance a second
        // time.
        EXPECT_EQ(b.ActiveSlots(), std::vector<int>{c.next});
        EXPECT_EQ(b.w.prefs.GetInt("CurStage"), c.next);
        // Only the slot moves on. The displayed number stays at 40 in the stored settings, in the
        // manager and in the text.
        EXPECT_EQ(b.w.prefs.GetInt("RealCurStage"), 40);
        EXPECT_EQ(b.game->m_curGameState, eGameState::Ready) << "the stage ready routine runs again";
        b.RunReady();
        EXPECT_EQ(b.ActiveSlots(), std::vector<int>{c.next});
        EXPECT_EQ(b.game->m_stageNum, c.next);
        EXPECT_EQ(b.game->m_realStageNum, 40);
        EXPECT_EQ(b.stageText->text, "40");
        EXPECT_EQ(TrailCount(*b.player), 0) << "trails removed";
    }
}

TEST(DevelopmentStages, PreviousAndNextWrapSlotAndDisplayedNumberByTheStageCount) {
    struct Case {
        const char* button;
        int slot, shown;
        int newSlot, newShown;
    };
    // Slot and displayed number wrap apart from each other: previous from slot 3, stage 1 gives
    // slot 2, stage 16. Next sends a number that would pass 16 back to 1, so 40 becomes 1, while
    // previous simply subtracts and turns 40 into 39.
    const Case cases[] = {
        {"previous", 5, 40, 4, 39}, {"previous", 1, 1, 16, 16}, {"previous", 3, 1, 2, 16},
        {"previous", 1, 7, 16, 6},  {"next", 5, 8, 6, 9},       {"next", 16, 16, 1, 1},
        {"next", 5, 40, 6, 1},      {"next", 16, 3, 1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " from slot " + std::to_string(c.slot) + ", stage " +
                     std::to_string(c.shown));
        ButtonStage b;
        b.w.StoreProgress(c.slot, c.shown);
        b.RunReady();
        b.player->SetTrailRenderer(true);

        (std::string(c.button) == "next" ? b.nextTmp : b.previousTmp)->Press();
        // The stored values and the displayed number change with the press, but the stage objects
        // change only in the ready routine. The checks therefore come in two groups, before and
        // after RunReady.
        EXPECT_EQ(b.w.prefs.GetInt("CurStage"), c.newSlot);
        EXPECT_EQ(b.w.prefs.GetInt("RealCurStage"), c.newShown);
        EXPECT_EQ(b.game->m_realStageNum, c.newShown);
        EXPECT_EQ(b.ActiveSlots(), std::vector<int>{c.slot}) << "the old stage stays until the ready routine";
        b.RunReady();
        EXPECT_EQ(b.ActiveSlots(), std::vector<int>{c.newSlot});
        EXPECT_EQ(b.game->m_stageNum, c.newSlot);
        EXPECT_EQ(b.stageText->text, std::to_string(c.newShown));
        EXPECT_EQ(TrailCount(*b.player), 0);
    }
}
