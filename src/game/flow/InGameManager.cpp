/*
 * Runs the stage cycle: it reads the stored progress, switches the matching stage object on, sets
 * the chapter's look, saves and resets the level. GameReady does this work, started by Start and
 * again by NextStage, which first picks and saves the next slot for GameReady to read back. Two
 * numbers advance together: the slot, a 1-based place in the stage list, and the displayed number,
 * which keeps growing once slots are drawn at random. Stored flags remember whether the title was
 * shown and how far ad loading has got.
 */
#include "flow/InGameManager.h"

#include <algorithm>
#include <string>

#include "camera/CameraManager.h"
#include "common/EffectSlot.h"
#include "common/GamePrefs.h"
#include "common/PrefKeys.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/platform/Log.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTweens.h"
#include "camera/CameraManager.h"
#include "flow/ResetPos.h"
#include "level/ObstacleManager.h"
#include "player/Joystick.h"
#include "player/PlayerManager.h"
#include "presentation/Ui_FirstStartPanel.h"
#include "services/AdsManager.h"
#include "services/FacebookManager.h"
#include "services/TimeInterstitialShower.h"

using engine::GameObject;

namespace {

constexpr const char* kStartTag = "PlayerStartPos";
// A new chapter every 25 slots (26, 51, 76, ...).
constexpr int kChapterLength = 25;
// Displayed numbers from which notifications are raised and interstitials asked for.
constexpr int kNotificationStage = 4;
constexpr int kInterstitialStage = 5;

// The displayed number stops growing here: far beyond any real play, and its +1 never overflows.
constexpr int kMaxShownStage = 999999999;

// GameReady puts the button at the first position on each stage entry; SetSkipButton slides it to
// the second, taking x from 186 to -160.
const engine::Vec3 kSkipButtonParked{186.f, -470.f, 0.f};
const engine::Vec2 kSkipButtonShown{-160.f, -471.f};

// Depth-first search that includes the starting object, so the tag may sit on the stage root or at
// any depth below it.
bool HasStartTagBelow(const engine::Transform& t) {
    if (t.gameObject().CompareTag(kStartTag)) return true;
    for (const engine::Transform* c : t.children())
        if (HasStartTagBelow(*c)) return true;
    return false;
}

std::string Quoted(std::string_view a_text) { return "\"" + std::string(a_text) + "\""; }

// `slot` is the 1-based place in m_stageObj and `shown` is the number on screen. When `returning`
// is false both are raw stored values without repair, and GameReady replaces them with 1.
struct StoredProgress {
    bool returning;  // progress exists: not a first run
    int slot;
    int shown;
};

// Reads the progress keys and repairs values no run of the game writes (an edited or damaged
// store), saying which key held what. Repairs are written back by the caller's next save.
StoredProgress ReadProgress(int a_stageCount) {
    StoredProgress p{};
    p.slot = GamePrefs::GetInt(PrefKeys::CurStage);
    p.shown = GamePrefs::GetInt(PrefKeys::RealCurStage);
    p.returning = GamePrefs::GetInt(PrefKeys::IsItFirstTime) != 0;
    const bool slotValid = p.slot >= 1 && p.slot <= a_stageCount;
    if (!p.returning) {
        // Without the flag, a stored slot within range counts as proof of earlier play. With 100
        // stages, flag 0 and slot 40 resumes on slot 40, while slot 0 or 140 returns here as a
        // first run.
        if (!GamePrefs::HasKey(PrefKeys::CurStage) || !slotValid) return p;
        // A lost first-run flag must not throw away the progress stored next to it.
        engine::log::Warning("stored " + Quoted(PrefKeys::IsItFirstTime) + " is 0 but " +
                             Quoted(PrefKeys::CurStage) + " holds " + std::to_string(p.slot) +
                             "; keeping the stored progress");
        GamePrefs::SetInt(PrefKeys::IsItFirstTime, 1);
        p.returning = true;
    }
    if (!slotValid) {
        engine::log::Warning("stored " + Quoted(PrefKeys::CurStage) + " = " + std::to_string(p.slot) +
                             " is outside 1.." + std::to_string(a_stageCount) + "; starting on slot 1");
        p.slot = 1;
    }
    if (p.shown < 1 || p.shown > kMaxShownStage) {
        // The slot is valid by now, so it stands in for a lost number: slot 40 with a stored 0
        // shows 40. The two are repaired separately, so a bad slot with number 212 becomes slot 1
        // still showing 212.
        const int repaired = std::max(p.slot, 1);
        engine::log::Warning("stored " + Quoted(PrefKeys::RealCurStage) + " = " + std::to_string(p.shown) +
                             " is outside 1.." + std::to_string(kMaxShownStage) + "; showing " +
                             std::to_string(repaired));
        p.shown = repaired;
    }
    return p;
}

}  // namespace

void InGameManager::Reflect(engine::TypeBuilder<InGameManager>& t) {
    t.ExecutionOrder(-200)
        .Field("m_curGameState", &InGameManager::m_curGameState)
        .Field("m_stageObj", &InGameManager::m_stageObj);
    {
        // A stage without a start point cannot be played: refuse the scene while it loads.
        engine::FieldInfo& f = t.info().fields.back();
        // `f` is the entry just added for m_stageObj, so this block must directly follow that
        // Field call. The field's own loader is kept and runs first; the wrapper only adds the
        // check.
        auto inner = f.load;
        f.load = [inner](engine::Component& c, const engine::Json& j, engine::LoadContext& ctx) {
            inner(c, j, ctx);
            auto* self = static_cast<InGameManager*>(&c);
            // Handed to Defer instead of being run here, because the check needs the tags of the
            // stages' whole trees and not just the list.
            ctx.Defer([self] {
                std::vector<std::string> missing = self->StagesWithoutStartPos();
                if (missing.empty()) return;
                std::string names;
                for (const std::string& n : missing) names += (names.empty() ? "\"" : ", \"") + n + "\"";
                throw engine::LoadError("stage " + names + " has no object tagged \"" + kStartTag + "\"");
            });
        };
    }
    t.Field("m_stageNum", &InGameManager::m_stageNum)
        .Field("m_realStageNum", &InGameManager::m_realStageNum)
        .Field("m_curStage", &InGameManager::m_curStage)
        .Field("m_stageText", &InGameManager::m_stageText)
        .Field("m_skyboxMaterial", &InGameManager::m_skyboxMaterial)
        .Field("m_fogMaterial", &InGameManager::m_fogMaterial)
        .Field("m_fogMeshRdr", &InGameManager::m_fogMeshRdr)
        .Field("m_flyParticleyEffect", &InGameManager::m_flyParticleyEffect)
        .Field("m_imgChapter", &InGameManager::m_imgChapter)
        .Field("m_sptChapter", &InGameManager::m_sptChapter)
        .Field("m_newChapterObj", &InGameManager::m_newChapterObj)
        .Field("m_objMainUi", &InGameManager::m_objMainUi)
        .Field("m_objGameTitle", &InGameManager::m_objGameTitle)
        .Field("m_touchToStartObj", &InGameManager::m_touchToStartObj)
        .Field("m_retryButton", &InGameManager::m_retryButton)
        .Field("m_rtfSkipButton", &InGameManager::m_rtfSkipButton)
        .Field("m_isVibrateOn", &InGameManager::m_isVibrateOn)
        .Field("m_isSoundOn", &InGameManager::m_isSoundOn)
        .Field("m_isbgmSoundOn", &InGameManager::m_isbgmSoundOn)
        .Field("m_adPrepare", &InGameManager::m_adPrepare)
        .Field("m_resetSave", &InGameManager::m_resetSave)
        .Field("m_totalIsCount", &InGameManager::m_totalIsCount)
        .Field("m_totalRvCount", &InGameManager::m_totalRvCount)
        .Field("isNotification", &InGameManager::isNotification)
        .Method("ResetGame", &InGameManager::ResetGame)
        .Method("FirstStageTut", &InGameManager::FirstStageTut)
        .Method("GoNextStage", &InGameManager::GoNextStage)
        .Method("NextStage", &InGameManager::NextStage)
        .Method("GameFail", &InGameManager::GameFail)
        .Method("SetSkipButton", &InGameManager::SetSkipButton)
        .Method("InitNotification", &InGameManager::InitNotification)
        .Method("ScheduleNotification", &InGameManager::ScheduleNotification)
        .Method("CancelAllNotification", &InGameManager::CancelAllNotification)
        .Method("LoadReview", &InGameManager::LoadReview)
        .RoutineMethod("GameReady", &InGameManager::GameReady);
    ReflectButtons(t);
}

// The half-second wait is built once and reused by each run of GameReady.
InGameManager::InGameManager() : m_delayTime0(0.5f) {}

// Empty entries in the list are skipped, not reported, and names come out in slot order.
std::vector<std::string> InGameManager::StagesWithoutStartPos() const {
    std::vector<std::string> missing;
    for (const GameObject* stage : m_stageObj)
        if (stage && !HasStartTagBelow(stage->transform())) missing.push_back(stage->name());
    return missing;
}

// Both findings are only logged and play goes on, whereas the check set up in Reflect throws and
// so stops the load.
void InGameManager::Awake() {
    // Scene files are refused at load time; a scene built in code gets the same check here.
    for (const std::string& name : StagesWithoutStartPos())
        engine::log::Error("stage \"" + name + "\" has no object tagged \"" + kStartTag + "\"");
    if (StageCount() < kEndlessLastSlot)
        engine::log::Warning("InGameManager: " + std::to_string(StageCount()) +
                             " stage objects; the endless phase needs slots up to " +
                             std::to_string(kEndlessLastSlot) + " and draws only from those present");
}

void InGameManager::Start() {
    if (!uniqueInstance) uniqueInstance = this;
    // Must stay ahead of the calls below: GameSetting and GameReady read the same store, and a
    // wipe after them would leave old values in the members.
    if (m_resetSave) GamePrefs::DeleteAll();
    GameSetting();
    ButtonSetting();
    ButtonGameResult();
    ButtonTemp();
    m_gameReadyCoroutine = StartCoroutine(GameReady());
    // GameReady is still in its half-second wait, so this is the number as last saved, before any
    // repair or first-run default. GameReady sets the member again after the wait.
    m_realStageNum = GamePrefs::GetInt(PrefKeys::RealCurStage);
    if (m_realStageNum >= kNotificationStage) isNotification = true;
}

void InGameManager::OnDestroy() {
    // Start leaves the pointer alone when another instance already holds it, so only the holder
    // may clear it here.
    if (uniqueInstance == this) uniqueInstance = nullptr;
}

void InGameManager::OnApplicationPause(bool) {}

void InGameManager::OnApplicationQuit() {
    // These keys are meant to last for one run. With them gone, the next launch shows the title
    // again and starts the ad loading steps from the beginning.
    GamePrefs::DeleteKey(PrefKeys::IsFirstEnter);
    GamePrefs::DeleteKey(PrefKeys::AdIS);
    GamePrefs::DeleteKey(PrefKeys::AdRV);
    GamePrefs::DeleteKey(PrefKeys::AdBN);
}

void InGameManager::GameSetting() {
    engine::World& w = engine::world();
    w.app.vSyncCount = 0;
    w.app.targetFrameRate = 60;
    m_totalIsCount = GamePrefs::GetInt(PrefKeys::Total_IS_Count);
    m_totalRvCount = GamePrefs::GetInt(PrefKeys::Total_RV_Count);
    w.input.multiTouchEnabled = false;
}

// Slot 1 is m_stageObj[0]. A slot outside the list or an empty entry is ignored, so callers may
// pass a stored slot that was not repaired.
void InGameManager::SetStageActive(int a_slot, bool a_active) {
    if (a_slot < 1 || a_slot > StageCount()) return;
    if (GameObject* stage = m_stageObj[std::size_t(a_slot - 1)]) stage->SetActive(a_active);
}

// Enters Ready at once and leaves the stages alone until the wait is over; then come stage, look,
// number, save and reset, in that order. The change to Start is not made here.
engine::Routine InGameManager::GameReady() {
    m_curGameState = eGameState::Ready;
    if (m_adPrepare && GamePrefs::GetInt(PrefKeys::AdIS) == 0) {
        // Set before the call and whether or not a manager exists, so the first load is requested
        // once, not on every stage entry, until OnApplicationQuit deletes the key.
        GamePrefs::SetInt(PrefKeys::AdIS, 1);
        if (AdsManager::instance) AdsManager::instance->LoadInterstitialAtFirst();
    }
    co_await m_delayTime0;

    // Everything written from here to the counters below lands as one commit.
    GamePrefs::BeginBatch();
    // Read inside the batch because a repair may write a key as well. Nothing from here to
    // EndBatch suspends or returns, so the batch cannot stay open across frames.
    const StoredProgress stored = ReadProgress(StageCount());
    m_stageNum = stored.slot;
    m_realStageNum = stored.shown;
    if (stored.returning) {
        // Everything goes off before one stage goes on, whatever the scene had active. After
        // NextStage the new stage is already on, so it is switched off and on once more here.
        for (GameObject* stage : m_stageObj)
            if (stage) stage->SetActive(false);
        SetStageActive(m_stageNum, true);
    } else {
        GamePrefs::SetInt(PrefKeys::IsItFirstTime, 1);
        m_stageNum = 1;
        m_realStageNum = 1;
        SetStageActive(1, true);
        for (int slot = 2; slot <= StageCount(); ++slot) SetStageActive(slot, false);
        // The number was set to 1 just above, so a first run reports stage 0 as cleared.
        if (m_adPrepare && FacebookManager::instance) FacebookManager::instance->ClearStage(m_realStageNum - 1);
    }

    // Slot 26 gives 25, which divides evenly by 25, and so do 51 and 76. Slot 1 gives 0, which
    // would pass as well, hence the separate test.
    if (m_stageNum != 1 && (m_stageNum - 1) % kChapterLength == 0) {
        PlayEffectSlot(eEffectSlot::NewChapter, false);
        if (m_newChapterObj) m_newChapterObj->SetActive(true);
    }
    SetBackground(m_stageNum);

    const std::string number = std::to_string(m_realStageNum);
    for (engine::Text* text : m_stageText)
        if (text) text->text = number;

    GamePrefs::SetInt(PrefKeys::RealCurStage, m_realStageNum);
    GamePrefs::SetInt(PrefKeys::CurStage, m_stageNum);
    GamePrefs::EndBatch();
    m_curStage = m_stageNum;

    if (m_rtfSkipButton) m_rtfSkipButton->SetAnchoredPosition3D(kSkipButtonParked);

    if (m_adPrepare && GamePrefs::GetInt(PrefKeys::AdRV) == 0) {
        GamePrefs::SetInt(PrefKeys::AdRV, 1);
        if (AdsManager::instance) AdsManager::instance->LoadRewardedAdAtFirst();
    }
    // Has to follow the stage switch and the save: CollectResets goes by which stages are active,
    // and ResetGame reads the number back from the store.
    ResetGame();
    SetRetryButton(true);
}

// Appends to a_out and filters only what it added, so entries the caller already had stay. The
// search takes in inactive objects; the filter then keeps pieces that are active, and woken pieces
// that were hidden during play but belong to a stage that is on. Hidden pieces of stages that are
// off are dropped.
void InGameManager::CollectResets(std::vector<ResetPos*>& a_out) const {
    const std::size_t first = a_out.size();
    gameObject().scene().FindObjectsOfType(a_out, /*includeInactive=*/true);
    // Looks at the stage's activity, not the piece's, so a piece switched off during play still
    // counts while its stage is on.
    auto inActiveStage = [this](const ResetPos& r) {
        for (const GameObject* stage : m_stageObj)
            if (stage && stage->activeInHierarchy() && r.transform().IsChildOf(stage->transform())) return true;
        return false;
    };
    // Compacts in place and keeps the order. `kept` never passes `i`, so no entry is overwritten
    // before it is read: with five found and the second dropped, the later three move up one place
    // and resize cuts the last.
    std::size_t kept = first;
    for (std::size_t i = first; i < a_out.size(); ++i) {
        ResetPos* r = a_out[i];
        // One that never woke has recorded no start and still stands as authored.
        const bool keep = r->isActiveAndEnabled() || (r->enabled() && r->awoken() && inActiveStage(*r));
        if (keep) a_out[kept++] = r;
    }
    a_out.resize(kept);
}

// Puts the level back for a new attempt without touching slot or number. The order matters: gather
// the pieces, stop whatever moves them, reset them, then restart the physics step count.
void InGameManager::ResetLevel() {
    std::vector<ResetPos*> resets;
    std::vector<ObstacleManager*> obstacles;
    engine::Scene& scene = gameObject().scene();
    CollectResets(resets);
    scene.FindObjectsOfType(obstacles);
    // Routines first: one left running would move a piece after its reset put it back.
    for (ObstacleManager* o : obstacles) o->StopCoroute();
    // A respawn still under way (a retry inside the last one's half second) and the camera's
    // intro: left running, the old intro would end early and start the new attempt's play
    // before its own intro is over.
    if (PlayerManager* player = PlayerManager::uniqueInstance) {
        engine::DOKill(static_cast<const void*>(player), false);
        if (player->theCam) {
            // A shake caught with them is cut short too: the camera comes back level. Its pose at
            // the first reset (a stage entry, with nothing shaking it) is its level one.
            engine::Transform& cam = player->theCam->transform();
            if (!m_camLevelKnown) {
                // Recorded once and reused for the life of this object, so a later reset in the
                // middle of a shake cannot store a tilted pose as the level one.
                m_camLevelRotation = cam.localRotation();
                m_camLevelKnown = true;
            }
            engine::DOKill(cam, false);
            cam.SetLocalRotation(m_camLevelRotation);
        }
    }
    for (ResetPos* r : resets) r->ResetPosition();
    // Every attempt counts its physics steps from its reset, so bodies fall, slide and stop on
    // the same frames of each attempt whatever frame the reset came on.
    engine::world().RestartFixedSteps();
}

void InGameManager::ResetGame() {
    ResetLevel();
    if (m_adPrepare) {
        m_realStageNum = GamePrefs::GetInt(PrefKeys::RealCurStage);
        if (FacebookManager::instance) FacebookManager::instance->TryStage(m_realStageNum);
        // Asked on every reset once the number is 5 or more, so repeated attempts at one stage ask
        // again.
        if (m_realStageNum >= kInterstitialStage && TimeInterstitialShower::instance)
            TimeInterstitialShower::instance->CheckTimeAndShowInterstitial();
    }
}

// IsFirstEnter is 0 until the title has been shown and 1 after. At 0, a call with true shows the
// title and stores 1, while a call with false does nothing. At 1, either argument removes the
// title, brings up the main UI and runs the tutorial step.
void InGameManager::SetTouchToStart(bool a_isActive) {
    // The new-chapter board and the title never share the screen: the title waits for the
    // board's OK.
    if (a_isActive && m_newChapterObj && m_newChapterObj->activeInHierarchy() &&
        GamePrefs::GetInt(PrefKeys::IsFirstEnter) == 0) {
        // Returns without storing IsFirstEnter, so the title still counts as not shown and a later
        // call can show it.
        m_titleAfterChapter = true;
        return;
    }
    if (GamePrefs::GetInt(PrefKeys::IsFirstEnter) != 0) {
        if (m_touchToStartObj) m_touchToStartObj->SetActive(false);
        StopTitleBlink();
        for (GameObject* o : m_objGameTitle)
            if (o) o->SetActive(false);
        if (m_objMainUi) m_objMainUi->SetActive(true);
        FirstStageTut();
    } else if (a_isActive) {
        if (m_touchToStartObj) m_touchToStartObj->SetActive(true);
        // The scene shows the prompt only now, long after the buttons were set up.
        StartTitleBlink();
        for (GameObject* o : m_objGameTitle)
            if (o) o->SetActive(true);
        if (m_objMainUi) m_objMainUi->SetActive(false);
        GamePrefs::SetInt(PrefKeys::IsFirstEnter, 1);
    }
}

void InGameManager::FirstStageTut() {
    Ui_FirstStartPanel* panel = Ui_FirstStartPanel::uniqueInstance;
    if (!panel) return;
    // Goes by the displayed number, not the slot, so a slot repaired to 1 with number 212 does not
    // bring the tutorial back.
    if (m_realStageNum == 1) panel->TutMoving();
    else panel->InactiveThisObj();
}

void InGameManager::GoNextStage() {
    if (m_adPrepare) {
        // The banner moves one step per call: the first loads it and stores 1, the second shows it
        // and stores 2, and after that neither branch runs.
        const int banner = GamePrefs::GetInt(PrefKeys::AdBN, 0);
        // 1: the banner was created, show it; 0: create it first.
        if (banner == 1) {
            if (AdsManager::instance) AdsManager::instance->ShowBanner();
            GamePrefs::SetInt(PrefKeys::AdBN, 2);
        } else if (banner == 0) {
            if (AdsManager::instance) AdsManager::instance->LoadBannerAtFirst();
            GamePrefs::SetInt(PrefKeys::AdBN, 1);
        }
    }
    if (Joystick::m_canvasGroup) Joystick::m_canvasGroup->alpha = 0.f;
    if (m_adPrepare) {
        // Must come before NextStage, which raises m_realStageNum, so that the cleared stage is
        // reported under its own number.
        if (FacebookManager::instance) FacebookManager::instance->ClearStage(m_realStageNum);
        NextStage();
        // Tests the number already raised by NextStage: clearing stage 4 makes it 5 and asks,
        // clearing stage 3 does not.
        if (m_realStageNum >= kInterstitialStage && TimeInterstitialShower::instance)
            TimeInterstitialShower::instance->CheckTimeAndShowInterstitial();
    } else {
        NextStage();
    }
}

// Starts from the stored progress, not from the members, so the step is taken from the last saved
// stage. The old stage goes off before the next slot is chosen, which also works when the random
// draw picks the same slot again.
void InGameManager::NextStage() {
    const StoredProgress stored = ReadProgress(StageCount());
    m_stageNum = stored.slot;
    m_realStageNum = stored.shown;
    SetRetryButton(false);
    SetStageActive(m_stageNum, false);

    int next = m_stageNum + 1;
    if (next > StageCount()) {
        // Endless phase: any of the late slots, the same one possibly twice in a row. A list
        // shorter than the range draws only from the slots it has.
        int lo = std::min(kEndlessFirstSlot, StageCount());
        // Both bounds are cut to the list length, so a list shorter than kEndlessFirstSlot gives
        // lo and hi the same value and repeats its last stage.
        int hi = std::min(kEndlessLastSlot, StageCount());
        next = engine::world().random.Range(lo, hi + 1);
    } else if (next < 1) {
        // Reached only from a negative slot that ReadProgress passed on as a first run: -3 gives
        // -2 here and becomes 1.
        next = 1;
    }
    m_stageNum = next;
    SetStageActive(m_stageNum, true);
    if (auto* cam = gameObject().scene().FindObjectOfType<CameraManager>()) cam->ShowNextStageStart();

    // At the cap the displayed number stays put while the slot still changes.
    if (m_realStageNum < kMaxShownStage) m_realStageNum += 1;
    if (m_realStageNum >= kNotificationStage) isNotification = true;
    // Slot and number advance together or not at all.
    GamePrefs::BeginBatch();
    GamePrefs::SetInt(PrefKeys::CurStage, m_stageNum);
    GamePrefs::SetInt(PrefKeys::RealCurStage, m_realStageNum);
    GamePrefs::EndBatch();
    // GameReady takes slot and number from the store after its wait, so both must be saved before
    // it gets there.
    m_gameReadyCoroutine = StartCoroutine(GameReady());
}

// Gives each block of 25 slots one of four looks: slot 60 has index 2. Slots 101 to 150 reuse the
// first two, and any other slot returns early and keeps the look already set. Each list is checked
// on its own, so a short one leaves just its part unchanged.
void InGameManager::SetBackground(int a_stageNum) {
    int index;
    if (a_stageNum >= 1 && a_stageNum <= 25) index = 0;
    else if (a_stageNum >= 26 && a_stageNum <= 50) index = 1;
    else if (a_stageNum >= 51 && a_stageNum <= 75) index = 2;
    else if (a_stageNum >= 76 && a_stageNum <= 100) index = 3;
    else if (a_stageNum >= 101 && a_stageNum <= 125) index = 0;
    else if (a_stageNum >= 126 && a_stageNum <= 150) index = 1;
    else return;

    const auto i = std::size_t(index);
    if (i < m_skyboxMaterial.size()) engine::RenderSettings::Current().skybox = m_skyboxMaterial[i];
    if (m_fogMeshRdr && i < m_fogMaterial.size()) m_fogMeshRdr->SetSharedMaterial(m_fogMaterial[i]);
    if (m_flyParticleyEffect) {
        // The particles go with the first two looks, slots 1 to 50 and 101 to 150; the other two
        // stop them.
        if (index <= 1) m_flyParticleyEffect->Play();
        else m_flyParticleyEffect->Stop();
    }
    if (m_imgChapter && i < m_sptChapter.size()) m_imgChapter->sprite = m_sptChapter[i];
}

void InGameManager::GameFail() {
    if (PlayerManager::uniqueInstance) PlayerManager::uniqueInstance->PlayerDeath();
}

// NextStage passes false and GameReady passes true as its last step, so the button cannot be
// pressed while the stage changes.
void InGameManager::SetRetryButton(bool a_isEnable) {
    if (m_retryButton) m_retryButton->interactable = a_isEnable;
}

void InGameManager::SetSkipButton() {
    if (!m_rtfSkipButton) return;
    engine::DOAnchorPos(*m_rtfSkipButton, kSkipButtonShown, 0.5f);
}

// Raises the flag whatever the stage number is, whereas Start and NextStage raise it only from
// stage 4 on.
void InGameManager::InitNotification() { isNotification = true; }
void InGameManager::ScheduleNotification() {}
void InGameManager::CancelAllNotification() {}
void InGameManager::LoadReview() {}
