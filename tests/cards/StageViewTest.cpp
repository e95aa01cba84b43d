// What a player sees of a stage in the real game scene: the start-of-play framing keeps every
// piece in view and clear of the interface, the wipe never blanks the screen except for a death,
// the new-chapter board and the title never share the screen, and the first stage's rewind hint
// shows the moment the rewind arms.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "GameSceneTest.h"
#include "camera/CameraManager.h"
#include "camera/CameraManagerFraming.h"
#include "common/PrefKeys.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "flow/InGameManager.h"
#include "flow/StageValidator.h"
#include "level/ObstacleManager.h"
#include "player/PlayerManager.h"
#include "presentation/GoalMarker.h"
#include "presentation/UiTut.h"

using engine::Vec2;
using engine::Vec3;

namespace {

// ---- the framing on its own: a camera looking straight down at the floor ---------------------

class Framing : public testing::Test {
protected:
    // The camera hangs 20 units above the floor. With a 60 degree view it sees 2 * 20 * tan(30) =
    // 23.1 units of floor from bottom to top and, at 9:16, 13.0 from side to side, so from the
    // base position x runs to about 6.5 either way. The cases below are chosen around these
    // numbers.
    framing::View view;
    Vec3 base{0.f, 20.f, 0.f};
    void SetUp() override {
        view.rotation = engine::EulerToQuat(Vec3(90.f, 0.f, 0.f));  // looking down, up is +z
        view.fovY = 60.f;
        view.aspect = 9.f / 16.f;
    }
    // Names the marks piece0, piece1 and so on in the order given; the tests look for these names
    // in the reported lines.
    static std::vector<framing::Mark> At(std::initializer_list<Vec3> points) {
        std::vector<framing::Mark> m;
        int i = 0;
        for (const Vec3& p : points) m.push_back({"piece" + std::to_string(i++), p});
        return m;
    }
};

TEST_F(Framing, MovesSidewaysFirstAndBackOnlyAsFarAsNeeded) {
    // Pins down the convention first: the floor point under the camera projects to 0.5, the middle
    // of a screen that runs from 0 to 1.
    ASSERT_NEAR(framing::Project(view, base, Vec3(0.f)).x, 0.5f, 1e-4f);
    struct Case {
        const char* what;
        std::vector<framing::Mark> marks;
        // Whether the camera is expected to slide along x, and whether it is expected to pull
        // back.
        bool sideways, back;
    };
    // At x = 9 the piece is past the 6.5 edge, but 0 to 9 still fits in a width of 13, so a slide
    // is enough. From -20 to 20 is 40 units, which no slide can fit: the camera has to rise from
    // 20 to at least 62 units, and as the pieces lie evenly about the middle it must not slide.
    const Case cases[] = {
        {"all in view already", At({{0.f, 0.f, 0.f}, {3.f, 0.f, 5.f}}), false, false},
        {"one piece off the right edge", At({{0.f, 0.f, 0.f}, {9.f, 0.f, 0.f}}), true, false},
        {"wider than the screen", At({{-20.f, 0.f, 0.f}, {20.f, 0.f, 0.f}}), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const framing::Result r = framing::Frame(view, base, c.marks, {});
        ASSERT_TRUE(r.framed);
        EXPECT_EQ(std::abs(r.position.x - base.x) > 0.01f, c.sideways);
        EXPECT_EQ(r.pullBack > 0.01f, c.back);
        // Looking straight down, back along the view is straight up, so the gain in height has to
        // equal pullBack.
        EXPECT_NEAR(r.position.y - base.y, r.pullBack, 1e-3f) << "only ever back along the view";
        // The reporting function has to agree with the framing one, since the stage validator's
        // lines are checked by the same wording.
        EXPECT_TRUE(framing::Misplaced(view, r.position, c.marks, {}).empty());
    }
}

TEST_F(Framing, KeepsPiecesOutFromUnderTheInterface) {
    // A piece where the MORE GAMES tile sits on a 9:16 screen, seen from the base position.
    const std::vector<framing::Cover> covers = framing::PlayCovers(view.aspect, false);
    // Turns a place on the screen into a point on the floor: 0.4 of the width left of the middle
    // and 0.14 of the height above it, that is 0.1 across and 0.64 up. With the sizes above this
    // comes to about x = -5.2, z = 3.2, and the -20 drops it from camera height to the floor.
    const Vec3 underTile = base + Vec3(-0.4f * 2.f * 20.f * std::tan(engine::kDeg2Rad * 30.f) * view.aspect, -20.f,
                                       0.14f * 2.f * 20.f * std::tan(engine::kDeg2Rad * 30.f));
    const std::vector<framing::Mark> marks = At({Vec3(0.f), underTile});
    const std::vector<std::string> before = framing::Misplaced(view, base, marks, covers);
    // The piece in the middle of the screen is clear, so just the one under the tile may be named.
    // Without this check the framing below could pass by having nothing to do.
    ASSERT_EQ(before.size(), 1u);
    EXPECT_NE(before[0].find("under the MORE GAMES tile"), std::string::npos) << before[0];

    const framing::Result r = framing::Frame(view, base, marks, covers);
    EXPECT_TRUE(r.framed);
    EXPECT_TRUE(framing::Misplaced(view, r.position, marks, covers).empty());
}

TEST_F(Framing, APieceBeyondTheRigsReachIsReported) {
    // Even centred between the two, the camera would need 200 units of floor to each side, which
    // takes a height of about 616.
    const std::vector<framing::Mark> marks = At({Vec3(0.f), Vec3(400.f, 0.f, 0.f)});
    const framing::Result r = framing::Frame(view, base, marks, {});
    EXPECT_FALSE(r.framed);
    EXPECT_NEAR(r.pullBack, framing::kMaxPullBack, 1e-3f);
    const std::vector<std::string> lines = framing::Misplaced(view, r.position, marks, {});
    ASSERT_EQ(lines.size(), 1u);
    // rfind from position 0 compared with 0 means "starts with". The other piece must not be
    // listed: when both cannot be shown, the first stays on screen.
    EXPECT_EQ(lines[0].rfind("piece1: off the screen", 0), 0u) << lines[0];
}

// ---- the real game scene --------------------------------------------------------------------

class StageView : public GameSceneTest {
protected:
    static constexpr float kFrame = 1.f / 60.f;
    // Steps the world by a fixed sixtieth of a second, so waits are counted in simulated frames
    // and do not depend on how fast the machine is.
    void Tick(int frames = 1) {
        for (int i = 0; i < frames; ++i) world->Tick(kFrame);
    }
    // Asks before each tick and once more after the last, so a condition that already holds costs
    // no frame, and 6 seconds mean at most 360 ticks and 361 questions. Some tests count things
    // inside the condition; it is therefore called once for each frame seen, the starting one
    // included.
    bool TickUntil(const std::function<bool()>& done, float seconds) {
        for (int i = 0; i < int(seconds * 60.f); ++i) {
            if (done()) return true;
            Tick();
        }
        return done();
    }
    // Needs the manager to exist. Code that may run before that goes through InPlay, which checks
    // the pointer first.
    InGameManager& Game() { return *InGameManager::uniqueInstance; }
    engine::Image& Wipe() { return *Obj("/Canvas/Swipe").GetComponent<engine::Image>(); }
    // True when nothing behind the wipe can be seen, whatever its colour. An inactive object or
    // parent hides the wipe itself, so the alpha alone would not tell.
    bool WipeBlanks() {
        const engine::Color c = Wipe().color;
        return Obj("/Canvas/Swipe").activeInHierarchy() && c.a >= 0.999f;
    }
    bool WhiteBlank() { return WipeBlanks() && Wipe().color.r > 0.99f && Wipe().color.g > 0.99f && Wipe().color.b > 0.99f; }
    // Writes the saved progress, so call it before the first tick, while the scene has not yet
    // chosen its stage. Slots count from 1.
    void ReturningPlayerOn(int slot) {
        prefs.SetInt(PrefKeys::IsItFirstTime, 1);
        prefs.SetInt(PrefKeys::CurStage, slot);
        prefs.SetInt(PrefKeys::RealCurStage, slot);
    }
    bool InPlay() { return InGameManager::uniqueInstance && Game().m_curGameState == eGameState::Start; }
    void PressOk(const std::string& card) {
        engine::Button* ok = Obj(card + "/Panel/OkButton").GetComponent<engine::Button>();
        // A card grows in, so the button is pressed only once it is enabled and close to full
        // size. The assert leaves just this function, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_TRUE(TickUntil([&] { return ok->isActiveAndEnabled() && ok->transform().localScale().x > 0.99f; }, 4.f));
        ok->Press();
    }
};

TEST_F(StageView, TheInterfaceCoversMatchTheScene) {
    Tick();
    const engine::Camera* cam = Obj("/Main Camera").GetComponent<engine::Camera>();
    // ScreenRect gives pixels while the covers are fractions of the screen, so the edges below are
    // divided by this size before they are compared.
    const Vec2 screen(float(cam->pixelWidth()), float(cam->pixelHeight()));
    const std::vector<framing::Cover> covers = framing::PlayCovers(screen.x / screen.y, true);
    auto coverNamed = [&](const std::string& name) -> const framing::ScreenBox& {
        for (const framing::Cover& c : covers)
            if (c.name == name) return c.box;
        // A cover that was renamed ends the test here with its name. The reference returned above
        // points into covers, which outlives its use.
        throw std::runtime_error("no cover " + name);
    };
    // Skip slides in to its place during play: check it there.
    Obj("/Canvas/MainUi/SkipButton").GetComponent<engine::RectTransform>()->SetAnchoredPosition(Vec2(-160.f, -471.f));
    // Pairs an element of the scene with the cover that has to contain it. Several elements may
    // share one cover, as the buttons and the stage number share the top bar.
    const std::pair<const char*, const char*> elements[] = {
        {"/Canvas/MainUi/RetryButton", "the top bar"},       {"/Canvas/MainUi/SettingButton", "the top bar"},
        {"/Canvas/MainUi/NumberBacking", "the top bar"},     {"/Canvas/MainUi/StageText0", "the top bar"},
        {"/PromoCanvas/CrossPromotion", "the MORE GAMES tile"}, {"/Canvas/MainUi/SkipButton", "the skip button"},
        {"/Canvas/FirstStart/TutMoving", "the first stage's hint"}, {"/Canvas/FirstStart/TutTimeback", "the first stage's hint"},
    };
    for (const auto& [path, cover] : elements) {
        SCOPED_TRACE(path);
        std::vector<engine::RectTransform*> parts;
        // Inactive children are taken too, since some of these elements are not shown at the
        // start.
        Obj(path).GetComponentsInChildren(parts, true);
        const framing::ScreenBox& box = coverNamed(cover);
        for (const engine::RectTransform* rt : parts) {
            // A rect without width takes up no room on the screen, and its position would only add
            // a false alarm.
            if (rt->rect().width() <= 0.f) continue;
            const engine::UiRect r = rt->ScreenRect();
            // Half a percent of the screen, 5 pixels in 1000, for rounding.
            const float slack = 0.005f;
            EXPECT_GE(r.xMin() / screen.x, box.xMin - slack) << engine::ObjectPath(&rt->gameObject());
            EXPECT_LE(r.xMax() / screen.x, box.xMax + slack) << engine::ObjectPath(&rt->gameObject());
            EXPECT_GE(r.yMin() / screen.y, box.yMin - slack) << engine::ObjectPath(&rt->gameObject());
            EXPECT_LE(r.yMax() / screen.y, box.yMax + slack) << engine::ObjectPath(&rt->gameObject());
        }
    }
}

TEST_F(StageView, ValidatorCatchesAPieceOutOfView) {
    Tick();
    // The untouched scene must give no lines, so that what is reported further down can only come
    // from the moved lever.
    ASSERT_EQ(StageValidator::Validate(*world), std::vector<std::string>{});
    // Stage 2's lever carried far off to the side, where no framing can reach it.
    ObstacleManager* lever = nullptr;
    std::vector<ObstacleManager*> obstacles;
    // The list counts from 0 and the slots from 1, so index 1 is slot 2. Inactive objects are
    // included, because the stage need not be the one showing.
    Game().m_stageObj[1]->GetComponentsInChildren(obstacles, true);
    for (ObstacleManager* o : obstacles)
        if (o->m_obstacleType == ObstacleManager::eObstacleType::Lever) lever = o;
    ASSERT_NE(lever, nullptr);
    lever->transform().SetPosition(lever->transform().position() + Vec3(300.f, 0.f, 0.f));
    const std::vector<std::string> lines = StageValidator::Validate(*world);
    ASSERT_FALSE(lines.empty());
    // The line must carry the full object path and the slot, which is what someone needs to find
    // the piece in the scene.
    EXPECT_NE(lines[0].find(engine::ObjectPath(&lever->gameObject()) + ": off the screen"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("(slot 2)"), std::string::npos) << lines[0];
}

TEST_F(StageView, PlayStartsWithTheStagesPiecesInViewOnEveryStage) {
    // The runtime framing with this screen, stage by stage: every piece on screen and clear of
    // the interface at the moment play starts (the validator's rule, seen through the real rig).
    ReturningPlayerOn(3);
    prefs.SetInt(PrefKeys::IsFirstEnter, 1);
    ASSERT_TRUE(TickUntil([&] { return InPlay(); }, 6.f));
    CameraManager* cam = world->scene().FindObjectOfType<CameraManager>();
    const engine::Camera* camera = cam->GetComponent<engine::Camera>();
    // Nothing ticks inside this loop: each stage is set up by hand and judged at once, so neither
    // the follow nor the game's own flow can move anything in between.
    for (int slot = 2; slot <= int(Game().m_stageObj.size()); ++slot) {
        SCOPED_TRACE("slot " + std::to_string(slot));
        // The start point is looked up by tag over the whole scene, so the other stages are
        // switched off before this one goes on.
        for (engine::GameObject* s : Game().m_stageObj) s->SetActive(false);
        Game().m_stageNum = Game().m_curStage = slot;
        Game().m_stageObj[std::size_t(slot - 1)]->SetActive(true);
        PlayerManager* player = PlayerManager::uniqueInstance;
        player->transform().SetPosition(world->scene().FindWithTag("PlayerStartPos")->transform().position());
        // Works out m_frameShift for the stage now active, so it has to come before the next line,
        // which reads it. That line puts the camera straight where the follow would settle.
        cam->FrameStage();
        cam->transform().SetPosition(player->transform().position() + cam->m_offset + cam->m_frameShift);
        framing::View view;
        view.rotation = cam->transform().rotation();
        view.fovY = camera->fieldOfView;
        view.aspect = camera->aspect();
        const auto lines = framing::Misplaced(view, cam->transform().position(),
                                              framing::StageMarks(*Game().m_stageObj[std::size_t(slot - 1)]),
                                              framing::PlayCovers(view.aspect, false));
        // The message is put together only if the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(lines.empty()) << lines.front();
        // The engine's own projection agrees with the framing's.
        const Vec3 start = player->transform().position();
        const Vec3 vp = camera->WorldToViewportPoint(start);
        const Vec2 mine = framing::Project(view, cam->transform().position(), start);
        EXPECT_NEAR(vp.x, mine.x, 1e-3f);
        EXPECT_NEAR(vp.y, mine.y, 1e-3f);
    }
}

TEST_F(StageView, TheHandOverShowsTheTitleUntilTheStageShowsThrough) {
    // From the scene's first frame to play: whenever the wipe hides everything, the game's title
    // is on it (after its short fade in), so the hand-over from the splash is never a plain screen.
    ReturningPlayerOn(3);
    prefs.SetInt(PrefKeys::IsFirstEnter, 1);
    const engine::Image& step = *Obj("/Canvas/Swipe/CoverTitleStep").GetComponent<engine::Image>();
    const engine::Image& back = *Obj("/Canvas/Swipe/CoverTitleBack").GetComponent<engine::Image>();
    // Frames fully covered without the title, frames covered with it, and the longest unbroken run
    // of the plain ones.
    int plain = 0, titled = 0, longestPlain = 0, run = 0;
    ASSERT_TRUE(TickUntil([&] {
        const bool hidden = WipeBlanks();
        // Both halves of the title have to be more than half faded in to count as readable.
        const bool title = step.color.a > 0.5f && back.color.a > 0.5f;
        // Plain, plain, titled, plain gives runs of 1, 2, 0, 1, and the longest stays 2.
        run = hidden && !title ? run + 1 : 0;
        longestPlain = std::max(longestPlain, run);
        plain += hidden && !title;
        titled += hidden && title;
        return InPlay();
    }, 8.f));
    EXPECT_GT(titled, 15) << "the wipe was up a while, with the title on it";
    // The title counts from half alpha, which an even fade reaches halfway through, hence the 0.5;
    // the 2 allows for frames at either end. A fade of 0.4 s would allow 12 + 2 = 14 plain frames.
    EXPECT_LE(longestPlain, int(CameraManager::kCoverTitleInSeconds * 60.f * 0.5f) + 2)
        << "the plain wipe only while the title fades in";
    EXPECT_LT(step.color.a, 0.01f) << "the title went with the wipe";
    // Later wipes (a stage change, a death) carry no title.
    Tick(60);
    EXPECT_LT(step.color.a, 0.01f);
}

TEST_F(StageView, OnlyADeathBlanksTheScreen) {
    // From the scene's first frame to play: the cover is the splash's night blue, never white.
    ReturningPlayerOn(3);
    prefs.SetInt(PrefKeys::IsFirstEnter, 1);
    int blankWhite = 0, frames = 0;
    ASSERT_TRUE(TickUntil([&] {
        // Adds 1 for a white frame. Counting inside the condition looks at every frame up to play,
        // where a single check at the end would miss a flash.
        blankWhite += WhiteBlank();
        ++frames;
        return InPlay();
    }, 8.f));
    EXPECT_EQ(blankWhite, 0);
    EXPECT_GT(frames, 30) << "the cover was up while the stage got ready";
    const engine::Color first = Wipe().color;
    // White would sum to 3, so a sum under 1 can only be a dark colour.
    EXPECT_LT(first.r + first.g + first.b, 1.f) << "the cover keeps the start scene's night blue";

    // A stage clear: the flight whitens the view, the next stage shows through at once.
    PlayerManager* player = PlayerManager::uniqueInstance;
    engine::GameObject* goal = nullptr;
    std::vector<ObstacleManager*> obstacles;
    // Index 2 is slot 3, the stage this player was put on.
    Game().m_stageObj[2]->GetComponentsInChildren(obstacles, true);
    for (ObstacleManager* o : obstacles)
        if (o->m_obstacleType == ObstacleManager::eObstacleType::Goal) goal = &o->gameObject();
    ASSERT_NE(goal, nullptr);
    // The clear is set off by hand, without walking to the goal. The state leaves Start here, so
    // the wait below cannot end before the next stage is really in play.
    Game().m_curGameState = eGameState::Clear;
    player->Clear(&goal->transform());
    int blanks = 0;
    float peak = 0.f;
    ASSERT_TRUE(TickUntil([&] {
        blanks += WipeBlanks();
        // The highest alpha reached shows that the wipe did run; zero covered frames alone would
        // also fit a wipe that never came.
        peak = std::max(peak, Wipe().color.a);
        return Game().m_stageNum == 4 && InPlay();
    }, 6.f));
    EXPECT_EQ(blanks, 0) << "frames of a fully covered screen at the stage change";
    EXPECT_GT(peak, 0.5f) << "the flight still whitens";

    // A death keeps its whitening.
    player->PlayerDeath();
    int white = 0;
    // Stops at the first fully white frame, so it only asks that there is one within 3 seconds.
    ASSERT_TRUE(TickUntil([&] {
        white += WhiteBlank();
        return white > 0;
    }, 3.f)) << "a death whitens the screen fully";
}

TEST_F(StageView, TheNewChapterBoardAndTheTitleTakeTurns) {
    // A launch straight onto the first stage of chapter two, with the title not yet shown.
    ReturningPlayerOn(26);
    // IsFirstEnter is left unset here, unlike in the tests that go straight to play, because the
    // title is due only on such a launch.
    engine::GameObject& board = Obj("/Canvas/NewChapter");
    engine::GameObject& title = Obj("/Canvas/TouchToStart");
    ASSERT_TRUE(TickUntil([&] { return board.activeSelf(); }, 2.f));
    ASSERT_TRUE(TickUntil([&] { return InPlay(); }, 4.f));
    // Half a second more in play, so a title that came up late over the board would be caught.
    Tick(30);
    EXPECT_TRUE(board.activeSelf());
    EXPECT_FALSE(title.activeSelf()) << "the title waits for the board";
    engine::Button* close = Obj("/Canvas/NewChapter/Board/CloseButton").GetComponent<engine::Button>();
    // The close button does not take presses from the start, so the test waits until it does.
    ASSERT_TRUE(TickUntil([&] { return close->interactable; }, 2.f));
    close->Press();
    // One frame is all the change may take: the board goes and the title comes without a gap.
    Tick();
    EXPECT_FALSE(board.activeSelf());
    EXPECT_TRUE(title.activeSelf());
}

TEST_F(StageView, TheFirstStagesRewindHintShowsWhenTheRewindArmsAndItsFirstRewindCounts) {
    // A new player on stage 1: the card, then a walk up the corridor into the zone and on.
    ASSERT_NO_FATAL_FAILURE(PressOk("/Canvas/TutRoot/Tut0"));
    ASSERT_TRUE(TickUntil([&] { return InPlay(); }, 3.f)) << int(Game().m_curGameState);
    PlayerManager* player = PlayerManager::uniqueInstance;
    UiTut* zone = player->m_uiTut;
    ASSERT_NE(zone, nullptr);
    engine::GameObject& hint = Obj("/Canvas/FirstStart/TutTimeback");
    // Low in the middle of the screen, where the press becomes the centre of the stick.
    const Vec2 press(270.f, 960.f * 0.4f);
    world->input.QueueDown(press);
    Tick();
    // The press and the move are given a tick each, so the press has set the centre before the
    // finger is 65 pixels above it.
    world->input.QueueMove(press + Vec2(0.f, 65.f));  // the stick pushed up: walk up the corridor
    Tick();
    ASSERT_TRUE(TickUntil([&] { return zone->m_tutComplete; }, 3.f)) << "the walk never reached the zone";
    ASSERT_TRUE(TickUntil([&] { return player->m_alterEgoCanMove; }, 2.f));
    // No tick lies between the wait and this check, so the hint must already show on the very
    // frame the flag turned true.
    EXPECT_TRUE(hint.activeInHierarchy()) << "the hint shows on the frame the rewind arms";
    EXPECT_TRUE(zone->m_isTimebackTutOn);
    // Walks on for a third of a second, which puts distance between the character and its shadow;
    // without it the rewind would have little way to cover.
    Tick(20);
    const Vec3 before = player->transform().position();
    // Letting go of the stick is what starts the rewind, and one tick later it must be running.
    world->input.QueueUp();
    Tick();
    ASSERT_TRUE(player->m_isRewinding);
    ASSERT_TRUE(TickUntil([&] { return !player->m_isRewinding; }, 2.f));
    EXPECT_GT(glm::length(player->transform().position() - before), 0.5f) << "carried back to the shadow";
    EXPECT_EQ(zone->m_timebackClearCount, 1) << "the first rewind counts";
    EXPECT_FALSE(zone->m_objWall2->activeSelf()) << "and opens the way on";
}

}  // namespace

namespace {

// The goal starts in view, then the character is put far to each side of it, then back, and last
// far away again with the stage cleared. The arrow has to show in the two middle steps and nowhere
// else.
TEST_F(StageView, AnArrowAtTheEdgePointsToTheGoalOnlyWhileItIsOffScreen) {
    ReturningPlayerOn(3);
    prefs.SetInt(PrefKeys::IsFirstEnter, 1);
    ASSERT_TRUE(TickUntil([&] { return InPlay(); }, 6.f));
    const GoalMarker* marker = Obj("/Canvas/GoalMarker").GetComponent<GoalMarker>();
    ASSERT_NE(marker, nullptr);
    Tick(5);
    EXPECT_FALSE(marker->Showing()) << "the framed start shows the goal";

    const engine::Camera* camera = Obj("/Main Camera").GetComponent<engine::Camera>();
    const engine::Transform* goal = nullptr;
    std::vector<ObstacleManager*> obstacles;
    Game().m_stageObj[2]->GetComponentsInChildren(obstacles, true);
    // A goal with a portal is pointed at by the portal's place, otherwise by its own.
    for (ObstacleManager* o : obstacles)
        if (o->m_obstacleType == ObstacleManager::eObstacleType::Goal) goal = o->m_portalTf ? o->m_portalTf : &o->transform();
    ASSERT_NE(goal, nullptr);
    PlayerManager* player = PlayerManager::uniqueInstance;
    const Vec3 start = player->transform().position();
    // Far to either side of the goal (the character stands kinematic until the first touch).
    for (float side : {-1.f, 1.f}) {
        SCOPED_TRACE(side < 0.f ? "goal off to the right" : "goal off to the left");
        // With side -1 the character stands 90 units to the left, so the goal is off to the right.
        player->transform().SetPosition(goal->position() + Vec3(side * 90.f, 0.f, 0.f));
        Tick(90);  // the camera follows
        ASSERT_TRUE(marker->Showing());
        const Vec3 vp = camera->WorldToViewportPoint(goal->position());
        EXPECT_EQ(vp.x > 1.f, side < 0.f) << "the goal really is off that side";
        const engine::RectTransform* arrow = Obj("/Canvas/GoalMarker").GetComponent<engine::RectTransform>();
        // The picture points down; turned by the marker's angle it must point at the goal.
        const float deg = arrow->transform().localEulerAngles().z - 90.f;
        // A marker angle of 90 gives deg 0 and the direction (1, 0), to the right; an angle of 0
        // gives (0, -1), straight down as drawn.
        const Vec2 points(std::cos(deg * engine::kDeg2Rad), std::sin(deg * engine::kDeg2Rad));
        const Vec2 toGoal(vp.x - 0.5f, vp.y - 0.5f);
        // Both vectors have length 1, so 0.9 allows the arrow to be off by about 26 degrees.
        EXPECT_GT(glm::dot(points, glm::normalize(toGoal)), 0.9f);
        // Divided by the parent's size, the position becomes a fraction of the screen and can be
        // held against the marker's border constants.
        const Vec2 at = arrow->anchoredPosition() / arrow->parentRect()->rect().size;
        EXPECT_NEAR(at.x, side < 0.f ? GoalMarker::kRight : GoalMarker::kLeft, 0.01f) << "on the screen's border";
    }
    // Back at the start the goal is in view again, so the arrow must go; it is not enough that it
    // once came on.
    player->transform().SetPosition(start);
    Tick(90);
    EXPECT_FALSE(marker->Showing());
    Game().m_curGameState = eGameState::Clear;
    // Far enough away that the arrow would show during play, so its absence now is due to the
    // state.
    player->transform().SetPosition(goal->position() + Vec3(90.f, 0.f, 0.f));
    Tick(2);
    EXPECT_FALSE(marker->Showing()) << "only during play";
}

TEST_F(StageView, TheFollowKeepsTheGoalInViewWhereItCan) {
    ReturningPlayerOn(3);
    prefs.SetInt(PrefKeys::IsFirstEnter, 1);
    ASSERT_TRUE(TickUntil([&] { return InPlay(); }, 6.f));
    CameraManager* cam = world->scene().FindObjectOfType<CameraManager>();
    const engine::Camera* camera = cam->GetComponent<engine::Camera>();
    const GoalMarker* marker = Obj("/Canvas/GoalMarker").GetComponent<GoalMarker>();
    const engine::Transform* goal = framing::GoalOf(*Game().m_stageObj[2]);
    ASSERT_NE(goal, nullptr);
    PlayerManager* player = PlayerManager::uniqueInstance;
    const Vec3 start = player->transform().position();
    // Built once for the whole test, since the follow moves the camera but is not expected to turn
    // it or change its lens.
    framing::View view;
    view.rotation = cam->transform().rotation();
    view.fovY = camera->fieldOfView;
    view.aspect = camera->aspect();
    const auto covers = framing::PlayCovers(view.aspect, false);
    // An empty answer means that, from this camera position, the goal is on the screen and not
    // under the interface.
    auto goalLines = [&](const Vec3& camPos) {
        return framing::Misplaced(view, camPos, {{"the goal", goal->position()}}, covers);
    };
    // Already in view: the follow is the plain one.
    const Vec3 plainAtStart = start + cam->m_offset + cam->m_frameShift;
    ASSERT_TRUE(goalLines(plainAtStart).empty());
    EXPECT_LT(glm::length(cam->KeepGoalInView(plainAtStart, start) - plainAtStart), 1e-3f);

    // Walked away far enough that the plain follow loses the goal (off screen or under the
    // interface), but near enough that a slide shows both: the camera shows both.
    for (const Vec3 away : {Vec3(1.f, 0.f, 0.f), Vec3(-1.f, 0.f, 0.f)}) {
        bool tried = false;
        // Walks out in steps of 2 units, from 4 to 60, to find the first place where the plain
        // follow loses the goal. The distance is searched for, not fixed, so the test still works
        // when the stage or the camera offset is changed.
        for (float d = 4.f; d <= 60.f && !tried; d += 2.f) {
            const Vec3 p = start + away * d;
            const Vec3 plain = p + cam->m_offset + cam->m_frameShift;
            // The goal still shows without help at this distance, so there is nothing to test yet.
            if (goalLines(plain).empty()) continue;
            const Vec3 kept = cam->KeepGoalInView(plain, p);
            // An unchanged position means that no slide shows both. Going further would not help,
            // so the search ends with tried still false and the check after the loop fails.
            if (glm::length(kept - plain) < 1e-3f) break;  // too far to keep: the arrow's case
            tried = true;
            SCOPED_TRACE("walked " + std::to_string(d) + " units along (" + std::to_string(away.x) + ", " +
                         std::to_string(away.z) + ")");
            player->transform().SetPosition(p);
            // KeepGoalInView was asked directly just to pick the place. Here the real follow gets
            // 2.5 seconds to settle, and its own position is judged.
            Tick(150);
            const auto lines = goalLines(cam->transform().position());
            EXPECT_TRUE(lines.empty()) << lines.front();
            // Keeping the goal in view must not be paid for by losing the character.
            EXPECT_TRUE(framing::Misplaced(view, cam->transform().position(), {{"the character", p}}, covers).empty());
            EXPECT_FALSE(marker->Showing());
        }
        // Without this the test would pass when no distance ever brought the slide into use.
        EXPECT_TRUE(tried) << "no place along this way where the plain follow loses the goal";
    }
}

}  // namespace

namespace {

// Each enemy kind has a card where a player first meets it; the card holds the start until its OK.
TEST_F(StageView, GolemsAndMonstersGetACardWhereTheyAreFirstMet) {
    const std::pair<int, const char*> firstMet[] = {{11, "/Canvas/TutRoot/Tut7"}, {16, "/Canvas/TutRoot/Tut8"}};
    for (const auto& [slot, card] : firstMet) {
        SCOPED_TRACE(card);
        // Called by hand, these stay paired with the framework's own calls: the world it set up is
        // torn down first, and the last one built here is left for its closing TearDown. Anything
        // fetched from the old world is gone, so the card is looked up again on each pass.
        TearDown();  // a fresh launch each time: every card shows once per launch
        SetUp();
        ReturningPlayerOn(slot);
        prefs.SetInt(PrefKeys::IsFirstEnter, 1);
        engine::GameObject& popup = Obj(card);
        ASSERT_TRUE(TickUntil([&] { return popup.activeSelf(); }, 3.f)) << "no card on slot " << slot;
        // A full second passes with the card up, so a start that was merely slow would be told
        // from one that is held.
        Tick(60);
        EXPECT_EQ(Game().m_curGameState, eGameState::Ready) << "the card holds the start";
        ASSERT_NO_FATAL_FAILURE(PressOk(card));
        // Once OK is pressed, play has to follow within a second, and the card must be gone by
        // then.
        ASSERT_TRUE(TickUntil([&] { return InPlay(); }, 1.f));
        EXPECT_FALSE(popup.activeSelf());
    }
}

}  // namespace
