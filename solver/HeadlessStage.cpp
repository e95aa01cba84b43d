#include "HeadlessStage.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/video/VideoClipLibrary.h"
#include "engine/audio/AudioClipLibrary.h"
#include "engine/render/Texture.h"
#include "flow/InGameManager.h"
#include "player/PlayerManager.h"
#include "presentation/UiPd_TutorialButton.h"

namespace solver {

namespace {

double Rounded(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", v);
    return std::strtod(text, nullptr);
}

// A tutorial card's OK is pressed once the card has shown this long (counted from the load): it
// pops in, and its OK comes late.
constexpr int kCardReadFrames = 250;
// Frames between two taps on a board that did not close.
constexpr int kRetapFrames = 30;
constexpr int kOpenLimit = 1200;

// The centre of a button that shows and can be pressed, in script units.
bool ButtonPoint(engine::Button* b, const engine::Input& in, Point& at) {
    if (!b || !b->gameObject().activeInHierarchy() || !b->IsInteractable()) return false;
    auto* rt = b->gameObject().GetComponent<engine::RectTransform>();
    if (!rt) return false;
    const engine::Vec2 c = rt->ScreenRect().center();
    at = {Rounded(c.x / float(in.screenWidth)), Rounded(1.0 - c.y / float(in.screenHeight))};
    return at.x > 0 && at.x < 1 && at.y > 0 && at.y < 1;
}

// The OK of the tutorial card that shows, if one does.
bool CardOk(engine::World& world, Point& at) {
    std::vector<UiPd_TutorialButton*> cards;
    world.scene().FindObjectsOfType(cards);
    for (UiPd_TutorialButton* card : cards)
        if (ButtonPoint(card->m_buttonOk, world.input, at)) return true;
    return false;
}

bool ChapterBoardShows() {
    InGameManager* game = InGameManager::uniqueInstance;
    return game && game->m_newChapterObj && game->m_newChapterObj->activeInHierarchy();
}

}  // namespace

Point Push(int dir) {
    static Point table[16];
    static bool built = false;
    if (!built) {
        for (int d = 0; d < 16; ++d) {
            const double a = d * (2.0 * M_PI / 16.0);
            table[d] = {Rounded(kPressX + kPushPixels * std::sin(a) / 540.0),
                        Rounded(kPressY - kPushPixels * std::cos(a) / 960.0)};
        }
        built = true;
    }
    return table[dir & 15];
}

void HeadlessStage::Queue(const char* type, double x, double y, bool hasPos) {
    engine::Input& in = world->input;
    engine::Vec2 pixels{float(x) * float(in.screenWidth), (1.f - float(y)) * float(in.screenHeight)};
    Json e = {{"frame", frame()}, {"type", type}};
    if (hasPos) { e["x"] = x; e["y"] = y; }
    events.push_back(std::move(e));
    if (std::strcmp(type, "down") == 0) in.QueueDown(pixels);
    else if (std::strcmp(type, "move") == 0) in.QueueMove(pixels);
    else in.QueueUp();
}

void HeadlessStage::Tick() {
    world->Tick(dt);
    if (PlayerManager* p = PlayerManager::uniqueInstance) {
        if (p->m_isRewinding && !wasRewinding_) ++rewinds;
        wasRewinding_ = p->m_isRewinding;
    }
}

void HeadlessStage::Tap(Point at) {
    Queue("down", at.x, at.y);
    Tick();
    Tick();
    Queue("up", at.x, at.y, false);
}

bool HeadlessStage::AcceptsInput() {
    PlayerManager* p = PlayerManager::uniqueInstance;
    return InGameManager::CurState() == eGameState::Start && p && p->m_canTouch && !p->m_isMouseDown &&
           !p->m_isRewinding;
}
bool HeadlessStage::Cleared() { return InGameManager::CurState() == eGameState::Clear; }
bool HeadlessStage::Lost() { return InGameManager::CurState() == eGameState::End; }

Result HeadlessStage::Settle() {
    float lastY = 1e9f;
    int still = 0;
    for (int f = 0; f < kSettleLimit; ++f) {
        Tick();
        if (Cleared()) return kClear;
        if (Lost()) return kDead;
        PlayerManager* p = PlayerManager::uniqueInstance;
        if (!p) return kBroken;
        const float y = p->transform().position().y;
        still = (AcceptsInput() && std::abs(y - lastY) < 1e-3f) ? still + 1 : 0;
        lastY = y;
        if (still >= kSettleFrames) return kIdle;
    }
    return kStuck;
}

std::unique_ptr<HeadlessStage> OpenStage(int slot, const app::Options& options, const app::Paths& paths,
                                         std::string& error) {
    auto stage = std::make_unique<HeadlessStage>();
    stage->dt = float(options.dt);
    // The same start as a solution replay: an in-memory store, the slot as a returning player.
    stage->prefs.Open(":memory:");
    stage->prefs.SetInt("CurStage", slot);
    stage->prefs.SetInt("RealCurStage", slot);
    stage->prefs.SetInt("IsItFirstTime", 1);
    stage->world = std::make_unique<engine::World>();
    stage->world->random.Seed(options.seed);
    stage->world->prefs = &stage->prefs;
    stage->world->synchronousLoads = true;
    engine::SceneLoader::InstallSceneSource(*stage->world, paths.scenes);
    app::Options headless = options;
    headless.headless = true;
    stage->platform = app::CreatePlatform(*stage->world, headless, paths, error);
    // What only shows or sounds stays out of the process, so no forked try copies its pages: the
    // promotional clips, decoded pictures (read again from their files if ever asked for) and
    // sound samples (clips keep their length). None of them touches play.
    engine::VideoClipLibrary::Get().SetClipsEnabled(false);
    engine::Texture::SetKeepFilePixels(false);
    engine::AudioClipLibrary::Get().SetKeepSamples(false);
    if (!stage->platform || !stage->world->LoadSceneNow(app::kGameScene, &error)) {
        if (error.empty()) error = "the game scene did not load";
        return nullptr;
    }
    // Past the authored stages the game draws a random one: the solver only takes real slots.
    if (auto* game = stage->world->scene().FindObjectOfType<InGameManager>(true);
        !game || slot > int(game->m_stageObj.size())) {
        error = "slot " + std::to_string(slot) + " is not a stage of the game scene (it has " +
                std::to_string(game ? game->m_stageObj.size() : 0) + ")";
        return nullptr;
    }
    std::uint64_t nextTap = 0;
    for (int f = 0; f < kOpenLimit; ++f) {
        InGameManager* game = InGameManager::uniqueInstance;
        Point at;
        if (ChapterBoardShows()) {
            // A chapter's first stage opens under the new-chapter board: a player closes it with its OK.
            if (HeadlessStage::AcceptsInput() && stage->frame() >= nextTap && game &&
                ButtonPoint(game->m_newChapterButton, stage->world->input, at)) {
                stage->Tap(at);
                nextTap = stage->frame() + kRetapFrames;
            }
        } else if (HeadlessStage::AcceptsInput()) {
            return stage;
        } else if (InGameManager::CurState() == eGameState::Ready && CardOk(*stage->world, at)) {
            // A tutorial card holds the start until its OK is pressed.
            if (stage->frame() >= std::uint64_t(kCardReadFrames) && stage->frame() >= nextTap) {
                stage->Tap(at);
                nextTap = stage->frame() + kRetapFrames;
            }
        }
        stage->Tick();
    }
    error = "the stage never accepted input";
    return nullptr;
}

Result RunMove(HeadlessStage& stage, const Move& m) {
    if (m.wait()) {
        for (int f = 0; f < m.hold; ++f) {
            stage.Tick();
            if (HeadlessStage::Cleared()) return kClear;
            if (HeadlessStage::Lost()) return kDead;
        }
    } else {
        stage.Press();
        for (int f = 0; f < kPushDelay; ++f) stage.Tick();
        stage.PushTo(m.dir);
        for (int f = 0; f < m.hold; ++f) {
            if (m.turns() && f == m.turnAt) stage.PushTo(m.turnDir);
            stage.Tick();
            if (HeadlessStage::Cleared()) {
                stage.Release();
                stage.Tick();
                return kClear;
            }
            if (HeadlessStage::Lost()) return kDead;
        }
        stage.Release();
    }
    return stage.Settle();
}

Result RunMoves(HeadlessStage& stage, const Plan& moves, std::vector<int>* moveRewinds) {
    Result r = kIdle;
    for (const Move& m : moves) {
        const int before = stage.rewinds;
        r = RunMove(stage, m);
        if (moveRewinds) moveRewinds->push_back(stage.rewinds - before);
        if (r != kIdle) break;
    }
    return r;
}

}  // namespace solver
