#pragma once
// The central component of the game scene: the stage objects and which one is active, the game
// state every moving part reads, the two stage counters and their persistence, the chapter look,
// the stage ready routine and the title overlay.
#include "engine/core/WorldLocal.h"
#include <string>
#include <vector>

#include "common/eGameState.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/Texture.h"

namespace engine {
class GameObject;
class Material;
class MeshRenderer;
class ParticleSystem;
class Text;
class Image;
class Button;
class RectTransform;
class Animator;
}  // namespace engine
class ResetPos;

class InGameManager : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<InGameManager>& t);

    InGameManager();

    static inline engine::WorldLocal<InGameManager*> uniqueInstance{nullptr};
    // The live game state, or None while there is no game manager.
    static eGameState CurState() { return uniqueInstance ? uniqueInstance->m_curGameState : eGameState::None; }
    // The endless phase after the last authored stage draws from these slots (a list shorter
    // than the range draws only from the slots it has).
    static constexpr int kEndlessFirstSlot = 11;
    static constexpr int kEndlessLastSlot = 16;

    eGameState m_curGameState = eGameState::Ready;
    // Element i is the stage of slot i + 1.
    std::vector<engine::GameObject*> m_stageObj;
    int m_stageNum = 0;
    int m_realStageNum = 0;
    int m_curStage = 1;
    std::vector<engine::Text*> m_stageText;
    std::vector<engine::Material*> m_skyboxMaterial;
    std::vector<engine::Material*> m_fogMaterial;
    engine::MeshRenderer* m_fogMeshRdr = nullptr;
    engine::ParticleSystem* m_flyParticleyEffect = nullptr;
    engine::Image* m_imgChapter = nullptr;
    std::vector<engine::Sprite*> m_sptChapter;
    engine::GameObject* m_newChapterObj = nullptr;
    engine::GameObject* m_objMainUi = nullptr;
    std::vector<engine::GameObject*> m_objGameTitle;
    engine::GameObject* m_touchToStartObj = nullptr;
    engine::Button* m_retryButton = nullptr;
    engine::RectTransform* m_rtfSkipButton = nullptr;
    bool m_isVibrateOn = true;
    bool m_isSoundOn = true;
    bool m_isbgmSoundOn = true;
    bool m_adPrepare = false;
    bool m_resetSave = false;
    int m_totalIsCount = 0;
    int m_totalRvCount = 0;
    engine::Coroutine m_gameReadyCoroutine;
    engine::WaitForSeconds m_delayTime0;
    bool isNotification = false;
    // The title was asked for while the new-chapter board showed; the board's OK shows it.
    bool m_titleAfterChapter = false;

    // ---- in-play interface (scene data; an empty button is simply not wired) ----
    engine::Image* m_touchToStartImg = nullptr;
    engine::Button* m_settingButton = nullptr;
    engine::Button* m_settingCloseButton = nullptr;
    engine::GameObject* m_settingBGObj = nullptr;
    // Driven by the triggers "On" and "Off".
    engine::Animator* m_settingBGAnim = nullptr;
    // Each switch picture: sprite 0 shows off, sprite 1 shows on.
    engine::Button* m_vibrateButton = nullptr;
    engine::Image* m_vibrateImg = nullptr;
    std::vector<engine::Sprite*> m_vibrateSpt;
    engine::Button* m_bgmSoundButton = nullptr;
    engine::Image* m_bgmSoundImg = nullptr;
    std::vector<engine::Sprite*> m_bgmSoundSpt;
    engine::Button* m_soundButton = nullptr;
    engine::Image* m_soundImg = nullptr;
    std::vector<engine::Sprite*> m_soundSpt;
    engine::Button* m_skipButton = nullptr;
    engine::Button* m_newChapterButton = nullptr;
    engine::GameObject* m_failObj = nullptr;
    engine::Button* m_failRetryButton = nullptr;
    engine::Button* m_failSkipButton = nullptr;
    // Development buttons: retry, previous stage, next stage.
    engine::Button* m_retryButtonTmp = nullptr;
    engine::Button* m_previousButtonTmp = nullptr;
    engine::Button* m_nextButtonTmp = nullptr;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void OnApplicationPause(bool a_paused) override;
    void OnApplicationQuit() override;

    void GameSetting();
    engine::Routine GameReady();
    void ResetGame();
    void SetTouchToStart(bool a_isActive);
    void FirstStageTut();
    void GoNextStage();
    void NextStage();
    void SetBackground(int a_stageNum);
    void GameFail();

    // In-play interface: the retry button's input, the skip button's slide-in.
    void SetRetryButton(bool a_isEnable);
    void SetSkipButton();
    // Button wiring, done once at start-up in this order. ButtonSetting also starts (or stops)
    // the touch-to-start blink; then the settings panel and its switches. ButtonGameResult: the
    // in-play retry and skip, the new-chapter close and the fail panel. ButtonTemp: the
    // development retry, previous and next stage buttons.
    void ButtonSetting();
    // The touch-to-start picture blinks while it is shown, however it came to be shown.
    void StartTitleBlink();
    void StopTitleBlink();
    void ButtonGameResult();
    void ButtonTemp();

    void InitNotification();
    void ScheduleNotification();
    void CancelAllNotification();
    void LoadReview();

    // The stage objects that have no object tagged "PlayerStartPos" below them, by name; the
    // scene is refused with these in its error (see Awake).
    std::vector<std::string> StagesWithoutStartPos() const;

private:
    static void ReflectButtons(engine::TypeBuilder<InGameManager>& t);

    // Click handlers of the in-play interface.
    void OpenSetting();
    void CloseSetting();
    void SwitchVibrate();
    void SwitchBgmSound();
    void SwitchSound();
    void RetryInPlay();
    void SkipInPlay();
    void CloseNewChapter();
    void FailRetry();
    void FailSkip();
    void PreviousStageTmp();
    void NextStageTmp();
    // Puts the stage back without analytics (the fail-panel and development retries).
    void ResetStagePass();
    // The level reset every path shares: the obstacles' routines stop, then every reset
    // component puts its object back, and the physics steps count from here.
    void ResetLevel();
    // The reset components a stage entry or retry puts back, in scene order: every active one,
    // and those of the active stage that are off now (a fallen stand switches itself off, and a
    // switch riding on it goes with it).
    void CollectResets(std::vector<ResetPos*>& a_out) const;
    // Makes the joystick fully transparent while a panel or a retry takes over the screen.
    static void HideJoystick();

    // The camera's rotation when no shake moves it, taken at the first level reset.
    engine::Quat m_camLevelRotation{1.f, 0.f, 0.f, 0.f};
    bool m_camLevelKnown = false;

    // Activates the object of a 1-based slot; out-of-range slots are skipped.
    void SetStageActive(int a_slot, bool a_active);
    int StageCount() const { return int(m_stageObj.size()); }
};
