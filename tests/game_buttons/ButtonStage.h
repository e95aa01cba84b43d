#pragma once
// A game manager over 16 bare stages with every in-play button, the settings panel and its
// switches, the sound manager, a trail-carrying player, the joystick's group and the first-stage
// hint panel, built in code. Two reset components and two obstacles record, in the order it
// happens, when a stage reset reaches them.
#include <memory>
#include <string>
#include <vector>

#include "GameTestWorld.h"
#include "engine/anim/AnimatorController.h"
#include "engine/render/Texture.h"

namespace engine {
class Animator;
class AudioSource;
class Button;
class CanvasGroup;
class GameObject;
class Image;
class Text;
class TrailRenderer;
}  // namespace engine
class InGameManager;
class PlayerManager;
class ResetPos;
class ObstacleManager;

struct ButtonStage {
    static constexpr int kStageCount = 16;

    // `withButtons` false leaves every button reference empty.
    explicit ButtonStage(bool withButtons = true);

    GameTestWorld w;
    InGameManager* game = nullptr;
    std::vector<engine::GameObject*> stages;

    engine::Image* touchToStart = nullptr;
    engine::Button* setting = nullptr;
    engine::Button* settingClose = nullptr;
    engine::GameObject* settingPanel = nullptr;
    engine::Animator* settingAnim = nullptr;
    engine::Button* vibrate = nullptr;
    engine::Image* vibrateImg = nullptr;
    engine::Button* bgm = nullptr;
    engine::Image* bgmImg = nullptr;
    engine::Button* sound = nullptr;
    engine::Image* soundImg = nullptr;
    engine::Button* retry = nullptr;
    engine::Button* skip = nullptr;
    engine::Button* newChapter = nullptr;
    engine::GameObject* newChapterPanel = nullptr;
    engine::GameObject* failPanel = nullptr;
    engine::Button* failRetry = nullptr;
    engine::Button* failSkip = nullptr;
    engine::Button* retryTmp = nullptr;
    engine::Button* previousTmp = nullptr;
    engine::Button* nextTmp = nullptr;
    engine::Text* stageText = nullptr;

    engine::AudioSource* music = nullptr;
    std::vector<engine::AudioSource*> effectSources;
    engine::CanvasGroup* joystickGroup = nullptr;
    PlayerManager* player = nullptr;
    engine::GameObject* hintPanel = nullptr;
    engine::GameObject* hintMoving = nullptr;

    // Off and on pictures of each switch.
    engine::Sprite vibrateOff{"VibrateOff"}, vibrateOn{"VibrateOn"};
    engine::Sprite bgmOff{"BgmOff"}, bgmOn{"BgmOn"};
    engine::Sprite soundOff{"SoundOff"}, soundOn{"SoundOn"};

    // What the order probes saw: "reset <name>" and "stop <name>".
    std::vector<std::string> calls;
    // Arms the probes once more (a reset uses them up).
    void ArmOrderProbes();

    // The 1-based slots whose stage object is active.
    std::vector<int> ActiveSlots() const;
    // Runs past the stage ready delay.
    void RunReady() { w.TickSeconds(0.6f); }
    // Adds a trail to each trail object of the player and moves them so the trails hold points.
    std::vector<engine::TrailRenderer*> LayTrails();

private:
    std::unique_ptr<engine::AnimatorController> panelCtrl_;
    std::vector<ResetPos*> resets_;
    std::vector<ObstacleManager*> obstacles_;
};
