/*
 * Builds, in code, a scene around one InGameManager and hands out pointers to its parts, so that a
 * test can press a button and read what changed. The constructor creates the objects between
 * BeginBuild and EndBuild and fills the manager's references before the build ends. The helpers
 * then prepare a test for a reset: ArmOrderProbes starts tweens whose kill callbacks write to
 * calls, and LayTrails gives the player's trails points that a reset can clear. ActiveSlots reads
 * back which stage objects are switched on.
 */
#include "ButtonStage.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioClipLibrary.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/TrailRenderer.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "flow/InGameManager.h"
#include "flow/ResetPos.h"
#include "level/ObstacleManager.h"
#include "player/Joystick.h"
#include "player/PlayerManager.h"
#include "presentation/SoundManager.h"
#include "presentation/Ui_FirstStartPanel.h"

using engine::GameObject;

ButtonStage::ButtonStage(bool withButtons) {
    // panelCtrl_ owns the controller and the Animator below gets only a raw pointer to it. The
    // trigger On leads to Shown and Off leads to Hidden.
    panelCtrl_ = std::make_unique<engine::AnimatorController>("SettingPanel");
    panelCtrl_->AddState("Hidden", "")
        .AddState("Shown", "")
        .AddTriggerTransition("*", "Shown", "On")
        .AddTriggerTransition("*", "Hidden", "Off");

    engine::Scene& s = w.world.scene();
    s.BeginBuild();
    GameObject& root = s.CreateObject("Stages");
    for (int i = 1; i <= kStageCount; ++i) {
        GameObject& st = s.CreateObject("Stage" + std::to_string(i), &root.transform());
        s.CreateObject("Start", &st.transform()).SetTag("PlayerStartPos");
        // Stages start inactive, so a slot that ActiveSlots reports was switched on after this
        // point.
        st.SetActive(false);
        stages.push_back(&st);
    }

    auto button = [&s](const std::string& name) { return s.CreateObject(name).AddComponent<engine::Button>(); };
    auto image = [&s](const std::string& name) { return s.CreateObject(name).AddComponent<engine::Image>(); };

    touchToStart = image("TouchToStart");
    setting = button("Setting");
    settingPanel = &s.CreateObject("SettingBG");
    settingAnim = settingPanel->AddComponent<engine::Animator>();
    settingAnim->SetController(panelCtrl_.get());
    settingPanel->SetActive(false);
    settingClose = button("SettingClose");
    vibrate = button("Vibrate");
    vibrateImg = image("VibrateImg");
    bgm = button("Bgm");
    bgmImg = image("BgmImg");
    sound = button("Sound");
    soundImg = image("SoundImg");
    // The pictures start as the scene draws them: every switch on.
    vibrateImg->sprite = &vibrateOn;
    bgmImg->sprite = &bgmOn;
    soundImg->sprite = &soundOn;
    retry = button("Retry");
    skip = button("Skip");
    newChapter = button("NewChapterClose");
    newChapterPanel = &s.CreateObject("NewChapter");
    failPanel = &s.CreateObject("Fail");
    failRetry = button("FailRetry");
    failSkip = button("FailSkip");
    retryTmp = button("RetryTmp");
    previousTmp = button("PreviousTmp");
    nextTmp = button("NextTmp");
    stageText = s.CreateObject("StageText").AddComponent<engine::Text>();

    GameObject& soundObj = s.CreateObject("Sound");
    music = soundObj.AddComponent<engine::AudioSource>();
    music->clip = engine::AudioClipLibrary::Get().Find("effect_Button");
    music->loop = true;
    auto* soundMgr = soundObj.AddComponent<SoundManager>();
    // The two sources go both to the sound manager and to effectSources, where the switch test
    // reads their enabled flags.
    for (int i = 0; i < 2; ++i) {
        auto* src = s.CreateObject("Fx" + std::to_string(i), &soundObj.transform()).AddComponent<engine::AudioSource>();
        src->playOnAwake = false;
        effectSources.push_back(src);
    }
    soundMgr->m_effectSnd = effectSources;

    // The end of the constructor stores this group in the static Joystick::m_canvasGroup, so each
    // new stage replaces the pointer left by the one before.
    joystickGroup = s.CreateObject("JoystickGroup").AddComponent<engine::CanvasGroup>();

    GameObject& playerObj = s.CreateObject("Player");
    player = playerObj.AddComponent<PlayerManager>();
    // No TrailRenderer is added here; LayTrails or the player's SetTrailRenderer(true) puts one on
    // each object.
    player->m_trailRendererObj = {&s.CreateObject("TrailA", &playerObj.transform()),
                                  &s.CreateObject("TrailB", &playerObj.transform())};

    hintPanel = &s.CreateObject("FirstStart");
    hintMoving = &s.CreateObject("Moving", &hintPanel->transform());
    hintMoving->SetActive(false);
    hintPanel->AddComponent<Ui_FirstStartPanel>()->m_objTutMoving = hintMoving;

    for (const char* name : {"ResetA", "ResetB"}) {
        auto* r = s.CreateObject(name).AddComponent<ResetPos>();
        r->m_type = ResetPos::eType::Obstacle;
        resets_.push_back(r);
    }
    for (const char* name : {"ObstacleA", "ObstacleB"}) {
        GameObject& o = s.CreateObject(name);
        auto* obs = o.AddComponent<ObstacleManager>();
        // ArmOrderProbes starts its tween on this child, so m_tfPrision has to be set on both
        // obstacles.
        obs->m_tfPrision = &s.CreateObject("Prison", &o.transform()).transform();
        obstacles_.push_back(obs);
    }

    GameObject& gm = s.CreateObject("GameManager");
    game = gm.AddComponent<InGameManager>();
    game->m_stageObj = stages;
    game->m_stageText = {stageText};
    game->m_newChapterObj = newChapterPanel;
    game->m_touchToStartImg = touchToStart;
    game->m_settingBGObj = settingPanel;
    game->m_settingBGAnim = settingAnim;
    game->m_vibrateImg = vibrateImg;
    // The picture lists hold the off sprite at index 0 and the on sprite at index 1.
    game->m_vibrateSpt = {&vibrateOff, &vibrateOn};
    game->m_bgmSoundImg = bgmImg;
    game->m_bgmSoundSpt = {&bgmOff, &bgmOn};
    game->m_soundImg = soundImg;
    game->m_soundSpt = {&soundOff, &soundOn};
    game->m_failObj = failPanel;
    // Without this block the buttons still exist and can be pressed, but the manager has no
    // reference through which to add a handler.
    if (withButtons) {
        game->m_settingButton = setting;
        game->m_settingCloseButton = settingClose;
        game->m_vibrateButton = vibrate;
        game->m_bgmSoundButton = bgm;
        game->m_soundButton = sound;
        game->m_retryButton = retry;
        game->m_skipButton = skip;
        game->m_newChapterButton = newChapter;
        game->m_failRetryButton = failRetry;
        game->m_failSkipButton = failSkip;
        game->m_retryButtonTmp = retryTmp;
        game->m_previousButtonTmp = previousTmp;
        game->m_nextButtonTmp = nextTmp;
    }
    s.EndBuild();
    // The stick's group is found by the stick on its first frame; this stage has no stick.
    Joystick::m_canvasGroup = joystickGroup;
}


// Each probe is a tween on an object that a stage reset works on. When the reset kills the tween,
// OnKill appends a name to calls, so the list shows the order of the kills. The tweens last 10
// seconds and are still running when a test presses a button right after arming.
void ButtonStage::ArmOrderProbes() {
    for (ResetPos* r : resets_) {
        // The callback runs later, so it keeps its own copy of the name.
        const std::string name = r->gameObject().name();
        engine::DOMoveY(r->transform(), 5.f, 10.f).OnKill([this, name] { calls.push_back("reset " + name); });
    }
    for (ObstacleManager* o : obstacles_) {
        const std::string name = o->gameObject().name();
        engine::DOMoveY(*o->m_tfPrision, 5.f, 10.f).OnKill([this, name] { calls.push_back("stop " + name); });
    }
}

// The slots come out in ascending order, and the list is empty when no stage is active. Comparing
// it with a one-element list therefore also checks that the other stages are off.
std::vector<int> ButtonStage::ActiveSlots() const {
    std::vector<int> out;
    for (std::size_t i = 0; i < stages.size(); ++i)
        if (stages[i]->activeSelf()) out.push_back(int(i) + 1);
    return out;
}

// The result follows the order of m_trailRendererObj, so index 0 belongs to TrailA. Each call adds
// new components, so call it once per stage.
std::vector<engine::TrailRenderer*> ButtonStage::LayTrails() {
    std::vector<engine::TrailRenderer*> trails;
    for (GameObject* o : player->m_trailRendererObj) trails.push_back(o->AddComponent<engine::TrailRenderer>());
    // The trail objects are children of the player and move with it. A frame runs after each
    // one-unit step, at x = 1 to 6, so the renderers see separate positions.
    for (int i = 1; i <= 6; ++i) {
        player->transform().SetPosition(engine::Vec3(float(i), 0.f, 0.f));
        w.Tick();
    }
    return trails;
}
