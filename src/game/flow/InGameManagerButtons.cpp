// The in-play interface of the game manager: the settings panel and its three switches, the
// retry and skip buttons, the new-chapter close, the fail panel and the development buttons.
#include <functional>
#include <utility>
#include <vector>

#include "common/GamePrefs.h"
#include "common/PrefKeys.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiTweens.h"
#include "flow/InGameManager.h"
#include "flow/ResetPos.h"
#include "level/ObstacleManager.h"
#include "player/Joystick.h"
#include "player/PlayerManager.h"
#include "presentation/SoundManager.h"
#include "services/AdsManager.h"
#include "services/FacebookManager.h"
#include "services/TimeInterstitialShower.h"

namespace {

// Displayed number from which a retry asks for the time-gated interstitial.
constexpr int kInterstitialStageNum = 5;

// The touch-to-start picture breathes between full and this alpha, one second each way.
constexpr float kBlinkAlpha = 0.25f;
constexpr float kBlinkSeconds = 1.f;

void Wire(engine::Button* a_button, std::function<void()> a_onClick) {
    if (a_button) a_button->onClick.AddListener(std::move(a_onClick));
}

// Sprite 1 shows a switch on, sprite 0 off.
void ShowSwitch(engine::Image* a_img, const std::vector<engine::Sprite*>& a_spt, bool a_isOn) {
    const std::size_t i = a_isOn ? 1 : 0;
    if (a_img && i < a_spt.size()) a_img->sprite = a_spt[i];
}

void HideTrails() {
    if (PlayerManager::uniqueInstance) PlayerManager::uniqueInstance->SetTrailRenderer(false);
}

}  // namespace

void InGameManager::ReflectButtons(engine::TypeBuilder<InGameManager>& t) {
    t.Field("m_touchToStartImg", &InGameManager::m_touchToStartImg)
        .Field("m_settingButton", &InGameManager::m_settingButton)
        .Field("m_settingCloseButton", &InGameManager::m_settingCloseButton)
        .Field("m_settingBGObj", &InGameManager::m_settingBGObj)
        .Field("m_settingBGAnim", &InGameManager::m_settingBGAnim)
        .Field("m_vibrateButton", &InGameManager::m_vibrateButton)
        .Field("m_vibrateImg", &InGameManager::m_vibrateImg)
        .Field("m_vibrateSpt", &InGameManager::m_vibrateSpt)
        .Field("m_bgmSoundButton", &InGameManager::m_bgmSoundButton)
        .Field("m_bgmSoundImg", &InGameManager::m_bgmSoundImg)
        .Field("m_bgmSoundSpt", &InGameManager::m_bgmSoundSpt)
        .Field("m_soundButton", &InGameManager::m_soundButton)
        .Field("m_soundImg", &InGameManager::m_soundImg)
        .Field("m_soundSpt", &InGameManager::m_soundSpt)
        .Field("m_skipButton", &InGameManager::m_skipButton)
        .Field("m_newChapterButton", &InGameManager::m_newChapterButton)
        .Field("m_failObj", &InGameManager::m_failObj)
        .Field("m_failRetryButton", &InGameManager::m_failRetryButton)
        .Field("m_failSkipButton", &InGameManager::m_failSkipButton)
        .Field("m_retryButtonTmp", &InGameManager::m_retryButtonTmp)
        .Field("m_previousButtonTmp", &InGameManager::m_previousButtonTmp)
        .Field("m_nextButtonTmp", &InGameManager::m_nextButtonTmp);
}

// ---- wiring -----------------------------------------------------------------------------

void InGameManager::StartTitleBlink() {
    if (!m_touchToStartImg || engine::DOIsTweening(static_cast<const engine::Component*>(m_touchToStartImg))) return;
    engine::DOFade(*m_touchToStartImg, kBlinkAlpha, kBlinkSeconds)
        .SetEase(engine::Ease::Linear)
        .SetLoops(-1, engine::LoopType::Yoyo);
}

void InGameManager::StopTitleBlink() {
    if (!m_touchToStartImg) return;
    // A stopped blink waits at full for the next showing, not wherever the fade had got to.
    if (engine::DOKill(static_cast<const engine::Component*>(m_touchToStartImg)) > 0) m_touchToStartImg->color.a = 1.f;
}

void InGameManager::ButtonSetting() {
    if (m_touchToStartImg) {
        if (m_touchToStartImg->gameObject().activeSelf()) StartTitleBlink();
        else StopTitleBlink();
    }
    Wire(m_settingButton, [this] { OpenSetting(); });
    Wire(m_settingCloseButton, [this] { CloseSetting(); });
    Wire(m_vibrateButton, [this] { SwitchVibrate(); });
    Wire(m_bgmSoundButton, [this] { SwitchBgmSound(); });
    Wire(m_soundButton, [this] { SwitchSound(); });
}

void InGameManager::ButtonGameResult() {
    Wire(m_retryButton, [this] { RetryInPlay(); });
    Wire(m_skipButton, [this] { SkipInPlay(); });
    Wire(m_newChapterButton, [this] { CloseNewChapter(); });
    Wire(m_failRetryButton, [this] { FailRetry(); });
    Wire(m_failSkipButton, [this] { FailSkip(); });
}

void InGameManager::ButtonTemp() {
    Wire(m_retryButtonTmp, [this] { ResetStagePass(); });
    Wire(m_previousButtonTmp, [this] { PreviousStageTmp(); });
    Wire(m_nextButtonTmp, [this] { NextStageTmp(); });
}

// ---- settings panel ---------------------------------------------------------------------

void InGameManager::HideJoystick() {
    if (Joystick::m_canvasGroup) Joystick::m_canvasGroup->alpha = 0.f;
    Joystick::SetJoystickAlpha();
}

void InGameManager::OpenSetting() {
    // Showing the panel pauses nothing: the panel's own component stops the clock.
    HideJoystick();
    if (m_settingBGObj) m_settingBGObj->SetActive(true);
    if (m_settingBGAnim) m_settingBGAnim->SetTrigger("On");
}

void InGameManager::CloseSetting() {
    engine::world().time.timeScale = 1.f;
    if (m_settingBGAnim) m_settingBGAnim->SetTrigger("Off");
}

void InGameManager::SwitchVibrate() {
    if (SoundManager::uniqueInstance) SoundManager::uniqueInstance->SetVibrate();
    m_isVibrateOn = !m_isVibrateOn;
    ShowSwitch(m_vibrateImg, m_vibrateSpt, m_isVibrateOn);
}

void InGameManager::SwitchBgmSound() {
    m_isbgmSoundOn = !m_isbgmSoundOn;
    ShowSwitch(m_bgmSoundImg, m_bgmSoundSpt, m_isbgmSoundOn);
    if (SoundManager::uniqueInstance) SoundManager::uniqueInstance->SetBgmSound();
}

void InGameManager::SwitchSound() {
    m_isSoundOn = !m_isSoundOn;
    ShowSwitch(m_soundImg, m_soundSpt, m_isSoundOn);
    if (SoundManager::uniqueInstance) SoundManager::uniqueInstance->SetEffectSound();
}

// ---- in-play retry and skip ---------------------------------------------------------------

void InGameManager::RetryInPlay() {
    // The stage is won and the flight into the portal under way: a reset now would cut off the
    // camera's way to the next stage.
    if (m_curGameState == eGameState::Clear) return;
    HideJoystick();
    if (PlayerManager::uniqueInstance) PlayerManager::uniqueInstance->ClearTrailRenderer();
    if (m_adPrepare) {
        // The first retry of a run creates the banner.
        if (GamePrefs::GetInt(PrefKeys::AdBN, 0) == 0) {
            GamePrefs::SetInt(PrefKeys::AdBN, 1);
            if (AdsManager::instance) AdsManager::instance->LoadBannerAtFirst();
        }
        m_realStageNum = GamePrefs::GetInt(PrefKeys::RealCurStage);
        // ResetGame below sends its own try (and interstitial request) as well: the analytics
        // have always counted a retry press as two tries.
        if (FacebookManager::instance) FacebookManager::instance->TryStage(m_realStageNum);
        if (m_realStageNum >= kInterstitialStageNum && TimeInterstitialShower::instance)
            TimeInterstitialShower::instance->CheckTimeAndShowInterstitial();
    }
    // The attempt starts as a stage entry does: nothing moves until the camera intro that the
    // respawn plays has ended and set Start again.
    m_curGameState = eGameState::Ready;
    FirstStageTut();
    ResetGame();
}

void InGameManager::SkipInPlay() {
    // The reward (AdsManager) calls GoNextStage; a video not ready yet is only loaded.
    if (m_adPrepare && AdsManager::instance) AdsManager::instance->ShowRewardedVideo();
}

void InGameManager::CloseNewChapter() {
    if (m_newChapterObj) m_newChapterObj->SetActive(false);
    if (m_titleAfterChapter) {
        m_titleAfterChapter = false;
        SetTouchToStart(true);
    }
}

// ---- fail panel and development buttons -------------------------------------------------

void InGameManager::ResetStagePass() {
    if (m_curGameState == eGameState::Clear) return;  // as the in-play retry
    // The same reset as the in-play retry's, without its reports; the attempt waits for the
    // camera intro like a stage entry.
    m_curGameState = eGameState::Ready;
    ResetLevel();
}

void InGameManager::FailRetry() {
    if (m_failObj) m_failObj->SetActive(false);
    ResetStagePass();
}

void InGameManager::FailSkip() {
    HideTrails();
    const int slot = GamePrefs::GetInt(PrefKeys::CurStage);
    SetStageActive(slot, false);
    // Unlike a cleared stage, a skip from the fail panel wraps to the first slot. The displayed
    // number stays.
    const int next = slot + 1 > StageCount() ? 1 : slot + 1;
    SetStageActive(next, true);
    GamePrefs::SetInt(PrefKeys::CurStage, next);
    m_gameReadyCoroutine = StartCoroutine(GameReady());
}

void InGameManager::PreviousStageTmp() {
    HideTrails();
    const int count = StageCount();
    const int slot = GamePrefs::GetInt(PrefKeys::CurStage) - 1;
    const int shown = GamePrefs::GetInt(PrefKeys::RealCurStage) - 1;
    const int newSlot = slot >= 1 ? slot : count;
    m_realStageNum = shown >= 1 ? shown : count;
    GamePrefs::BeginBatch();
    GamePrefs::SetInt(PrefKeys::CurStage, newSlot);
    GamePrefs::SetInt(PrefKeys::RealCurStage, m_realStageNum);
    GamePrefs::EndBatch();
    // GameReady switches the stage objects over.
    m_gameReadyCoroutine = StartCoroutine(GameReady());
}

void InGameManager::NextStageTmp() {
    HideTrails();
    const int count = StageCount();
    const int slot = GamePrefs::GetInt(PrefKeys::CurStage) + 1;
    const int shown = GamePrefs::GetInt(PrefKeys::RealCurStage) + 1;
    m_stageNum = slot > count ? 1 : slot;
    m_realStageNum = shown > count ? 1 : shown;
    GamePrefs::BeginBatch();
    GamePrefs::SetInt(PrefKeys::CurStage, m_stageNum);
    GamePrefs::SetInt(PrefKeys::RealCurStage, m_realStageNum);
    GamePrefs::EndBatch();
    m_gameReadyCoroutine = StartCoroutine(GameReady());
}
