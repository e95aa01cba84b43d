#include "camera/CameraManager.h"

#include "camera/CameraManagerFraming.h"
#include "engine/render/Camera.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiTweens.h"
#include "flow/InGameManager.h"
#include "player/PlayerManager.h"
#include "presentation/GoalMarker.h"
#include "presentation/TutorialManager.h"

using engine::Vec3;

namespace {

// What the end of the intro does on a stage slot that has a tutorial popup.
enum class AfterOpen { Nothing, HideTitle };
enum class WhenSeen { Default, StartOnly };
struct TutorialSlot {
    int slot;
    eTutorial tutorial;
    AfterOpen afterOpen;
    WhenSeen whenSeen;
};
constexpr TutorialSlot kTutorialSlots[] = {
    {1, eTutorial::HowToPlay, AfterOpen::Nothing, WhenSeen::Default},
    {2, eTutorial::Lever, AfterOpen::HideTitle, WhenSeen::Default},
    {6, eTutorial::Prison, AfterOpen::HideTitle, WhenSeen::Default},
    {10, eTutorial::BlueButton, AfterOpen::HideTitle, WhenSeen::Default},
    {11, eTutorial::Golem, AfterOpen::HideTitle, WhenSeen::Default},
    {14, eTutorial::Mine, AfterOpen::Nothing, WhenSeen::StartOnly},
    {16, eTutorial::Monster, AfterOpen::HideTitle, WhenSeen::Default},
    {21, eTutorial::Canon, AfterOpen::Nothing, WhenSeen::StartOnly},
    {27, eTutorial::PrisonTrap, AfterOpen::HideTitle, WhenSeen::Default},
};

void SetState(eGameState s) {
    if (InGameManager::uniqueInstance) InGameManager::uniqueInstance->m_curGameState = s;
}

}  // namespace

void CameraManager::Reflect(engine::TypeBuilder<CameraManager>& t) {
    t.Field("m_camZoomInMoveSpeed", &CameraManager::m_camZoomInMoveSpeed)
        .Field("m_camZoomOutMoveSpeed", &CameraManager::m_camZoomOutMoveSpeed)
        .Field("m_startOffset", &CameraManager::m_startOffset)
        .Field("m_offset", &CameraManager::m_offset)
        .Field("m_offset2", &CameraManager::m_offset2)
        .Field("m_imgSwipe", &CameraManager::m_imgSwipe)
        .Field("m_imgCoverTitle", &CameraManager::m_imgCoverTitle)
        .Field("m_isZoomOut", &CameraManager::m_isZoomOut)
        .Field("thePlayer", &CameraManager::thePlayer)
        .Field("m_rotateVec", &CameraManager::m_rotateVec)
        .Field("m_isTutFinish", &CameraManager::m_isTutFinish)
        .Method("CameraStartPos", &CameraManager::CameraStartPos)
        .Method("CameraZoomOut", &CameraManager::CameraZoomOut)
        .Method("Retry", &CameraManager::Retry)
        .Method("CameraShake", &CameraManager::CameraShake);
}

void CameraManager::Start() {
    thePlayer = gameObject().scene().FindObjectOfType<PlayerManager>(true);
    m_playRotation = transform().rotation();
    // The screen starts covered, in the overlay's own colour (the splash's night blue, so the
    // hand-over from the splash shows no flash); the first intro wipes it away.
    if (m_imgSwipe) m_imgSwipe->color.a = 1.f;
    for (engine::Image* title : m_imgCoverTitle)
        if (title) {
            title->color.a = 0.f;
            engine::DOFade(*title, 1.f, kCoverTitleInSeconds);
        }
}

// Without a player the camera's own position stands in, so callers need no null check.
Vec3 CameraManager::PlayerPosition() const {
    return thePlayer ? thePlayer->transform().position() : transform().position();
}

void CameraManager::SetSwipeAlpha(float a_alpha) {
    if (m_imgSwipe) m_imgSwipe->color.a = a_alpha;
}

void CameraManager::WhitenSwipe() {
    if (!m_imgSwipe) return;
    const float a = m_imgSwipe->color.a;
    m_imgSwipe->color = engine::Color(1.f, 1.f, 1.f, a);
}

void CameraManager::UncoverFrom(float a_alpha) {
    if (!m_imgSwipe) return;
    engine::DOKill(static_cast<const engine::Component*>(m_imgSwipe));
    SetSwipeAlpha(a_alpha);
    engine::DOFade(*m_imgSwipe, 0.f, kUncoverSeconds);
    for (engine::Image* title : m_imgCoverTitle)
        if (title && title->color.a > 0.f) {
            engine::DOKill(static_cast<const engine::Component*>(title));
            engine::DOFade(*title, 0.f, kUncoverSeconds);
        }
}

void CameraManager::ShowNextStageStart() {
    // The stage just switched in: look at its start at once and let it show through the
    // thinning wipe while the character appears, so no frame of the change is blank.
    if (const engine::GameObject* start = gameObject().scene().FindWithTag("PlayerStartPos"))
        transform().SetPosition(start->transform().position() + m_startOffset);
    if (m_imgSwipe) UncoverFrom(m_imgSwipe->color.a);
}

void CameraManager::LateUpdate() {
    if (InGameManager::CurState() != eGameState::Start || !thePlayer) return;
    const Vec3 player = PlayerPosition();
    Vec3 target = player + (m_isZoomOut ? m_offset2 : m_offset) + m_frameShift;
    target = KeepGoalInView(target, player);
    const float rate = m_isZoomOut ? m_camZoomOutMoveSpeed : m_camZoomInMoveSpeed;
    const float f = engine::Clamp01(rate * engine::time().deltaTime);
    const Vec3 from = transform().position();
    transform().SetPosition(from + (target - from) * f);
}

Vec3 CameraManager::KeepGoalInView(const Vec3& target, const Vec3& player) {
    InGameManager* game = InGameManager::uniqueInstance;
    const engine::Camera* camera = GetComponent<engine::Camera>();
    if (!game || !camera || game->m_stageNum < 1 || game->m_stageNum > int(game->m_stageObj.size())) return target;
    const engine::GameObject* stage = game->m_stageObj[std::size_t(game->m_stageNum - 1)];
    if (stage != m_goalStage) {
        m_goalStage = stage;
        m_goal = stage ? framing::GoalOf(*stage) : nullptr;
    }
    if (!m_goal || !m_goal->gameObject().activeInHierarchy()) return target;
    const framing::View view = framing::ViewOf(*camera, m_playRotation, camera->aspect());
    const Vec3 goal = m_goal->position();
    const std::vector<framing::Mark> marks = {
        {"the character", player}, {"the character", player + Vec3(0.f, 1.5f, 0.f)},
        {"the goal", goal}, {"the goal", goal + Vec3(0.f, 1.f, 0.f)},
    };
    // In view as the edge arrow counts it: inside its box as well as clear of the interface.
    std::vector<framing::Cover> covers = framing::PlayCovers(view.aspect, game->m_realStageNum == 1);
    covers.push_back({"the left edge", {0.f, 0.f, GoalMarker::kLeft, 1.f}});
    covers.push_back({"the right edge", {GoalMarker::kRight, 0.f, 1.f, 1.f}});
    covers.push_back({"the bottom edge", {0.f, 0.f, 1.f, GoalMarker::kBottom}});
    covers.push_back({"the top edge", {0.f, GoalMarker::kTop, 1.f, 1.f}});
    const framing::Result r = framing::Frame(view, target, marks, covers);
    return r.framed && r.pullBack <= kKeepGoalPullBack ? r.position : target;
}

void CameraManager::CameraStartPos() {
    m_isZoomOut = false;
    transform().SetPosition(PlayerPosition() + m_startOffset);
}

void CameraManager::CameraZoomOut() {
    // The wipe thins from where it stands: opaque at launch and after a death, already on its
    // way out after a stage change (see ShowNextStageStart).
    if (m_imgSwipe) UncoverFrom(m_imgSwipe->color.a);
    FrameStage();
    engine::DOMove(transform(), PlayPosition(PlayerPosition()), 0.75f).SetDelay(0.3f).OnComplete([this] {
        IntroComplete();
    });
}

void CameraManager::FrameStage() {
    m_frameShift = Vec3(0.f);
    InGameManager* game = InGameManager::uniqueInstance;
    const engine::Camera* camera = GetComponent<engine::Camera>();
    if (!game || !camera || game->m_stageNum < 1 || game->m_stageNum > int(game->m_stageObj.size())) return;
    const engine::GameObject* stage = game->m_stageObj[std::size_t(game->m_stageNum - 1)];
    if (!stage) return;
    const framing::View view = framing::ViewOf(*camera, m_playRotation, camera->aspect());
    const Vec3 base = PlayerPosition() + m_offset;
    const std::vector<framing::Cover> covers = framing::PlayCovers(view.aspect, game->m_realStageNum == 1);
    // The whole stage where it fits within the rig's reach, else its pieces; a stage too big
    // even for that still gets the widest view the rig allows.
    framing::Result r = framing::Frame(view, base, framing::StageMarks(*stage, /*withFloors=*/true), covers);
    if (!r.framed || r.pullBack > kFloorsPullBack) r = framing::Frame(view, base, framing::StageMarks(*stage), covers);
    m_frameShift = r.position - base;
}

void CameraManager::IntroComplete() {
    SetState(eGameState::Ready);
    if (thePlayer) thePlayer->m_canTouch = true;
    InGameManager* game = InGameManager::uniqueInstance;
    // Without a game manager the slot is 0, which matches no row, so the plain start below
    // applies.
    const int slot = game ? game->m_curStage : 0;
    for (const TutorialSlot& ts : kTutorialSlots) {
        if (ts.slot != slot) continue;
        // A reference, so setting it below marks the tutorial as opened in the member array.
        bool& seen = m_isTutFinish[std::size_t(ts.tutorial)];
        if (!seen) {
            // The popup's close button moves the game on to Start.
            seen = true;
            if (TutorialManager::uniqueInstance) TutorialManager::uniqueInstance->SetActiveTutorial(ts.tutorial);
            if (ts.afterOpen == AfterOpen::HideTitle && game) game->SetTouchToStart(false);
            return;
        }
        // On a repeat visit slot 14 starts here without the title call, while slot 2 breaks out
        // and gets the title below.
        if (ts.whenSeen == WhenSeen::StartOnly) {
            SetState(eGameState::Start);
            return;
        }
        break;
    }
    SetState(eGameState::Start);
    if (game) game->SetTouchToStart(true);
}

void CameraManager::CameraZoomIn(engine::Transform* a_portalTf) {
    const Vec3 portal = a_portalTf ? a_portalTf->position() : transform().position();
    engine::DOMove(transform(), portal, 0.5f).SetDelay(0.5f).OnComplete([] {
        if (InGameManager::uniqueInstance) InGameManager::uniqueInstance->GoNextStage();
    });
    // The flight whitens the view but never blanks it: the portal stays faintly seen until the
    // next stage shows through.
    if (m_imgSwipe) {
        WhitenSwipe();
        engine::DOFade(*m_imgSwipe, kClearWipePeak, 0.31f).SetDelay(0.75f);
    }
}

void CameraManager::Retry() {
    auto afterWhite = [this] {
        if (InGameManager::uniqueInstance) InGameManager::uniqueInstance->ResetGame();
        if (m_imgSwipe) engine::DOFade(*m_imgSwipe, 0.f, 0.25f).SetDelay(0.25f);
        // The player stands at the stage start again by now.
        engine::DOMove(transform(), PlayPosition(PlayerPosition()), 0.75f).SetDelay(0.5f).OnComplete([this] {
            if (thePlayer) thePlayer->m_canTouch = true;
            SetState(eGameState::Start);
        });
    };
    if (m_imgSwipe) {
        WhitenSwipe();
        engine::DOFade(*m_imgSwipe, 1.f, 0.35f).SetDelay(0.25f).OnComplete(afterWhite);
    }
    else engine::DOVirtualDelay(0.6f, afterWhite);  // no wipe image: the same timing, unseen
}

void CameraManager::CameraShake() {
    // Four passes of 0.05 seconds go there and back twice; the even count brings the camera back
    // to its starting rotation after 0.2 seconds.
    engine::DOLocalRotate(transform(), m_rotateVec, 0.05f).SetLoops(4, engine::LoopType::Yoyo);
}
