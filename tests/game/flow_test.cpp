// The stage cycle: first run and returning players, damaged progress, the stage advance and its
// endless phase, chapters and chapter looks, the title overlay and the per-run keys.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "GameTestWorld.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Log.h"
#include "engine/render/Assets.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "flow/InGameManager.h"
#include "player/Joystick.h"
#include "presentation/Ui_FirstStartPanel.h"

using engine::GameObject;

namespace {

// Counts how often its stage object was switched on.
struct EnableProbe : engine::Component {
    // Read as a difference before and after a call, so switches during construction do not matter.
    int enables = 0;
    void OnEnable() override { ++enables; }
};

// A game manager over `count` bare stages (each with its start point), built in code: enough for
// the slot bookkeeping without the player and camera of the full test stage.
struct BareStages {
    // Declared first and so destroyed last: the raw pointers below lead into its scene and own
    // nothing.
    GameTestWorld w;
    InGameManager* game = nullptr;
    std::vector<GameObject*> stages;
    std::vector<EnableProbe*> probes;
    GameObject* chapterPanel = nullptr;
    engine::Text* text = nullptr;

    // Wires everything between BeginBuild and EndBuild, so the manager's fields are filled before
    // the build closes. No frame is ticked here, which leaves a test free to store progress or set
    // m_resetSave before the manager reads them on its first frames.
    explicit BareStages(int count) {
        engine::Scene& s = w.world.scene();
        s.BeginBuild();
        GameObject& root = s.CreateObject("Stages");
        for (int i = 1; i <= count; ++i) {
            GameObject& st = s.CreateObject("Stage" + std::to_string(i), &root.transform());
            s.CreateObject("Start", &st.transform()).SetTag("PlayerStartPos");
            probes.push_back(st.AddComponent<EnableProbe>());
            // Stages start switched off, so a slot reported by ActiveSlots was switched on by the
            // manager.
            st.SetActive(false);
            stages.push_back(&st);
        }
        chapterPanel = &s.CreateObject("NewChapter");
        chapterPanel->SetActive(false);
        text = s.CreateObject("StageText").AddComponent<engine::Text>();
        GameObject& gm = s.CreateObject("GameManager");
        game = gm.AddComponent<InGameManager>();
        game->m_stageObj = stages;
        game->m_newChapterObj = chapterPanel;
        game->m_stageText = {text};
        s.EndBuild();
    }
    // Slots count from 1 while the vector counts from 0, hence the added one. Comparing the whole
    // list also catches a second stage left on, not just a missing one.
    std::vector<int> ActiveSlots() const {
        std::vector<int> out;
        for (std::size_t i = 0; i < stages.size(); ++i)
            if (stages[i]->activeSelf()) out.push_back(int(i) + 1);
        return out;
    }
};

}  // namespace

TEST(StageCycle, FreshInstallStartsOnSlotOneAndWritesEveryKey) {
    BareStages b(16);
    // A single frame shows the state before the ready delay ends; the 0.5 s below then runs past
    // it.
    b.w.Tick();
    EXPECT_EQ(b.game->m_curGameState, eGameState::Ready);
    EXPECT_EQ(b.w.world.app.vSyncCount, 0);
    EXPECT_EQ(b.w.world.app.targetFrameRate, 60);
    EXPECT_FALSE(b.w.world.input.multiTouchEnabled);
    EXPECT_TRUE(b.ActiveSlots().empty()) << "the stage comes up only after the ready delay";

    b.w.TickSeconds(0.5f);
    EXPECT_EQ(b.ActiveSlots(), std::vector<int>{1});
    EXPECT_EQ(b.game->m_stageNum, 1);
    EXPECT_EQ(b.game->m_realStageNum, 1);
    EXPECT_EQ(b.game->m_curStage, 1);
    EXPECT_EQ(b.w.prefs.GetInt("IsItFirstTime"), 1);
    EXPECT_EQ(b.w.prefs.GetInt("CurStage"), 1);
    EXPECT_EQ(b.w.prefs.GetInt("RealCurStage"), 1);
    EXPECT_EQ(b.text->text, "1");
    EXPECT_FALSE(b.w.prefs.HasKey("AdIS")) << "advertising is off: no ad bookkeeping";
    EXPECT_FALSE(b.w.prefs.HasKey("AdRV"));
}

TEST(StageCycle, ReturningPlayerGetsStoredSlotAndNumber) {
    BareStages b(16);
    // Slot and number differ on purpose: 7 must pick the stage object and 42 must reach the text,
    // so mixing up the two keys fails the test.
    b.w.StoreProgress(7, 42);
    b.w.TickSeconds(0.6f);
    EXPECT_EQ(b.ActiveSlots(), std::vector<int>{7});
    EXPECT_EQ(b.game->m_realStageNum, 42);
    EXPECT_EQ(b.text->text, "42");
    EXPECT_TRUE(b.game->isNotification) << "displayed 42 at start-up";
}

TEST(StageCycle, DamagedStoredSlotFallsBackToSlotOneAndKeepsTheNumber) {
    // 0 and -3 lie below the range, 17 is the first value past the 16 stages, and 999 is far
    // beyond them.
    for (int stored : {0, -3, 17, 999}) {
        SCOPED_TRACE("stored slot " + std::to_string(stored));
        BareStages b(16);
        b.w.StoreProgress(stored, 42);
        // Capturing has to begin before the first frame, because the stored values are read, and
        // the warning logged, during start-up.
        engine::log::Capture log;
        b.w.TickSeconds(0.6f);
        EXPECT_EQ(b.ActiveSlots(), std::vector<int>{1});
        EXPECT_EQ(b.game->m_stageNum, 1);
        EXPECT_EQ(b.game->m_realStageNum, 42);
        EXPECT_EQ(b.w.prefs.GetInt("CurStage"), 1) << "the repaired slot is stored";
        EXPECT_TRUE(log.Contains(engine::log::Level::Warning, "outside 1..16"));
    }
}

TEST(StageCycle, StoredProgressOutOfRangeIsRepairedWithAWarningNamingKeyAndValue) {
    const struct {
        // What the store holds before start-up: the first-time flag, the slot and the displayed
        // number.
        int firstTime, slot, shown;
        // What must be in use and stored afterwards. A bad slot becomes 1 and leaves the number
        // alone (0 and 42 give 1 and 42), while a bad number takes the value of the slot (5 and -7
        // give 5 and 5).
        int wantSlot, wantShown;
        const char* warning;
    } cases[] = {
        {1, 0, 42, 1, 42, "\"CurStage\" = 0 is outside 1..16"},
        {1, 5, 0, 5, 5, "\"RealCurStage\" = 0"},
        {1, 5, -7, 5, 5, "\"RealCurStage\" = -7"},
        {1, 5, 2147483647, 5, 5, "\"RealCurStage\" = 2147483647"},
        // The flag lost, the progress beside it intact: a returning player all the same.
        {0, 5, 9, 5, 9, "\"IsItFirstTime\" is 0 but \"CurStage\" holds 5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.warning);
        BareStages b(16);
        b.w.prefs.SetInt("IsItFirstTime", c.firstTime);
        b.w.prefs.SetInt("CurStage", c.slot);
        b.w.prefs.SetInt("RealCurStage", c.shown);
        engine::log::Capture log;
        b.w.TickSeconds(0.6f);
        EXPECT_TRUE(log.Contains(engine::log::Level::Warning, c.warning));
        EXPECT_EQ(b.ActiveSlots(), std::vector<int>{c.wantSlot});
        EXPECT_EQ(b.game->m_realStageNum, c.wantShown);
        EXPECT_EQ(b.w.prefs.GetInt("CurStage"), c.wantSlot) << "the repair is stored";
        EXPECT_EQ(b.w.prefs.GetInt("RealCurStage"), c.wantShown);
        // Holds for each row, including the last, where the flag went in as 0 and has to be put
        // back.
        EXPECT_EQ(b.w.prefs.GetInt("IsItFirstTime"), 1);
    }
}

TEST(StageCycle, DisplayedNumberStopsAtItsCeilingInsteadOfOverflowing) {
    BareStages b(16);
    // The number already sits at its ceiling, so the advance may move only the slot, from 4 to 5.
    // The ceiling itself counts as valid: it is kept at start-up, unlike 2147483647 in the table
    // above.
    b.w.StoreProgress(4, 999999999);
    b.w.TickSeconds(0.6f);
    b.game->NextStage();
    EXPECT_EQ(b.game->m_stageNum, 5);
    EXPECT_EQ(b.game->m_realStageNum, 999999999);
    EXPECT_EQ(b.w.prefs.GetInt("RealCurStage"), 999999999);
}

namespace {
// Commit frames in a store's write-ahead log: one per committed transaction since the last
// checkpoint (a frame header's second word is the database size after a commit, 0 otherwise).
int WalCommits(const std::string& db) {
    std::FILE* f = std::fopen((db + "-wal").c_str(), "rb");
    // A log that does not exist holds no commits, so a store that has written nothing yet counts
    // as 0 rather than as an error.
    if (!f) return 0;
    unsigned char header[32];
    int commits = 0;
    if (std::fread(header, 1, sizeof header, f) == sizeof header) {
        // The page size is stored with its high byte first, so it is put together by hand whatever
        // the byte order of the machine. The bytes 0, 0, 16, 0 give 16 << 8 = 4096.
        const long page = long(header[8]) << 24 | long(header[9]) << 16 | long(header[10]) << 8 | long(header[11]);
        unsigned char frame[24];
        // Each frame is a 24-byte header followed by one page of data. The loop reads a header,
        // skips the page and stops at the first short read, which is the normal end of the log.
        while (std::fread(frame, 1, sizeof frame, f) == sizeof frame) {
            // Bytes 4 to 7 are that second word, and one set bit is enough to make it nonzero. A
            // transaction that writes three pages leaves three frames, but only its last one is
            // counted.
            if (frame[4] | frame[5] | frame[6] | frame[7]) ++commits;
            if (std::fseek(f, page, SEEK_CUR) != 0) break;
        }
    }
    std::fclose(f);
    return commits;
}
}  // namespace

TEST(StageCycle, StageAdvanceAndFirstRunSetUpEachCommitOnce) {
    // The process id in the name keeps test runs going on at the same time out of each other's
    // store.
    const std::string path =
        (std::filesystem::temp_directory_path() / ("stepback-flow-" + std::to_string(::getpid()) + ".db")).string();
    // The side files go too: an old log left beside a new database would upset the commit counts.
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
    {
        BareStages b(16);
        // The store has to be open before the first frame, since start-up reads it and writes the
        // first-run keys into it.
        ASSERT_TRUE(b.w.prefs.Open(path));
        // Opening may commit something of its own, so the checks compare against this count
        // instead of expecting a fixed total.
        const int atOpen = WalCommits(path);
        b.w.TickSeconds(0.6f);  // first run: the flag and both counters
        EXPECT_EQ(WalCommits(path) - atOpen, 1);
        EXPECT_EQ(b.w.prefs.GetInt("IsItFirstTime"), 1);
        const int before = WalCommits(path);
        b.game->NextStage();
        EXPECT_EQ(WalCommits(path) - before, 1) << "slot and number must land in one commit";
        EXPECT_EQ(b.w.prefs.GetInt("CurStage"), 2);
        EXPECT_EQ(b.w.prefs.GetInt("RealCurStage"), 2);
        // Closed inside the inner block, so that the store has let go of its files before they are
        // deleted below.
        b.w.prefs.Close();
    }
    // Runs after the block has ended and the whole game world is gone, leaving nothing behind in
    // the temporary directory.
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
}

TEST(StageCycle, NextStageAdvancesSlotAndNumberAndStartsTheNextReady) {
    BareStages b(16);
    b.w.StoreProgress(3, 3);
    b.w.TickSeconds(0.6f);
    // The checks up to the next wait run without a tick, so NextStage itself must change the
    // counters, the store and the active stage. Only the text is left until the ready delay has
    // passed.
    b.game->NextStage();
    EXPECT_EQ(b.game->m_stageNum, 4);
    EXPECT_EQ(b.game->m_realStageNum, 4);
    EXPECT_TRUE(b.game->isNotification) << "displayed number 4 raises the flag";
    EXPECT_EQ(b.w.prefs.GetInt("CurStage"), 4);
    EXPECT_EQ(b.w.prefs.GetInt("RealCurStage"), 4);
    EXPECT_EQ(b.ActiveSlots(), std::vector<int>{4});
    EXPECT_EQ(b.game->m_curGameState, eGameState::Ready);
    b.w.TickSeconds(0.6f);
    EXPECT_EQ(b.text->text, "4");
    EXPECT_EQ(b.ActiveSlots(), std::vector<int>{4});
}

TEST(StageCycle, AfterTheLastSlotPlayGoesOnEndlesslyOnSlotsElevenToSixteen) {
    BareStages b(16);
    b.w.StoreProgress(16, 30);
    b.w.TickSeconds(0.6f);
    // Seventeen entries let a slot number serve as its own index; entries 0 to 10 stay unused.
    std::vector<int> seen(17, 0);
    int shown = 30;
    bool repeatSeen = false;
    // Sixty draws make a chance failure rare. With six equally likely slots, the chance that no
    // draw repeats the one before it is (5/6)^60, about 0.00002, and a given slot is missed just
    // as seldom.
    for (int i = 0; i < 60; ++i) {
        const int before = b.game->m_stageNum;
        // Taken before the advance, because a repeated slot is recognised by exactly one more
        // enable. A stage simply left on would add none.
        const int enablesBefore = b.probes[std::size_t(before - 1)]->enables;
        b.game->NextStage();
        const int slot = b.game->m_stageNum;
        ASSERT_GE(slot, 11);
        ASSERT_LE(slot, 16);
        ++seen[std::size_t(slot)];
        // The displayed number climbs by one on each advance, from 31 up to 90, however the slots
        // jump about.
        EXPECT_EQ(b.game->m_realStageNum, ++shown);
        EXPECT_EQ(b.ActiveSlots(), std::vector<int>{slot});
        if (slot == before) {
            // Switched off and on again: its enable-time set-up runs once more.
            repeatSeen = true;
            EXPECT_EQ(b.probes[std::size_t(slot - 1)]->enables, enablesBefore + 1);
        }
        // Runs past the ready delay, so that a chapter panel would have had time to appear before
        // it is checked, and so that the next advance starts from a running stage.
        b.w.TickSeconds(0.6f);
        EXPECT_FALSE(b.chapterPanel->activeSelf()) << "no chapter panel in the endless phase";
    }
    for (int s = 11; s <= 16; ++s) EXPECT_GT(seen[std::size_t(s)], 0) << "slot " << s << " never drawn";
    EXPECT_TRUE(repeatSeen) << "60 draws from six slots should repeat one back to back";
}

TEST(StageCycle, ShortStageListDrawsOnlyFromTheSlotsItHas) {
    // With 12 stages the endless range shrinks to slots 11 and 12; a draw up to 16 would point
    // past the end of the list.
    BareStages b(12);
    b.w.StoreProgress(12, 12);
    b.w.TickSeconds(0.6f);
    for (int i = 0; i < 20; ++i) {
        b.game->NextStage();
        ASSERT_GE(b.game->m_stageNum, 11);
        ASSERT_LE(b.game->m_stageNum, 12);
    }
}

TEST(StageCycle, NewChapterPanelAndJingleComeOnChapterSlotsOnEveryEntry) {
    // 26 and 51 open the second and third chapter of 25 slots. 25 and 27 are the neighbours that
    // must stay quiet, and slot 1 opens a chapter without being announced.
    for (int slot : {1, 25, 26, 27, 51}) {
        SCOPED_TRACE("slot " + std::to_string(slot));
        // Sixty stages keep slot 51 inside the list; with fewer it would be repaired to slot 1 and
        // the case would test nothing.
        BareStages b(60);
        b.w.StoreProgress(slot, slot);
        b.w.TickSeconds(0.6f);
        EXPECT_EQ(b.chapterPanel->activeSelf(), slot == 26 || slot == 51);
    }
}

TEST(StageCycle, SetBackgroundPicksTheChapterLookBySlot) {
    struct Case {
        int slot;
        int index;  // -1: nothing changes
        bool particles;
    };
    // The rows lie on both sides of each chapter border. The expected index is (slot - 1) / 25 in
    // whole numbers, starting over after four looks: slot 76 gives 75 / 25 = 3, slot 101 gives 4
    // and so look 0, slot 126 gives 5 and so look 1. Slots 0 and 151 lie outside the range and
    // must change nothing.
    const Case cases[] = {{1, 0, true},   {25, 0, true},   {26, 1, true},  {50, 1, true},  {51, 2, false},
                          {75, 2, false}, {76, 3, false},  {100, 3, false}, {101, 0, true}, {126, 1, true},
                          {150, 1, true}, {151, -1, false}, {0, -1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("slot " + std::to_string(c.slot));
        // One stage is enough, because SetBackground gets the slot as an argument and no frame is
        // ticked.
        BareStages b(1);
        engine::Assets& assets = engine::Assets::Of(b.w.world);
        for (int i = 0; i < 4; ++i) {
            b.game->m_skyboxMaterial.push_back(assets.AddMaterial("Sky" + std::to_string(i), engine::Material("Sky")));
            b.game->m_fogMaterial.push_back(assets.AddMaterial("Fog" + std::to_string(i), engine::Material()));
            b.game->m_sptChapter.push_back(assets.AddSprite("Chapter" + std::to_string(i), engine::Sprite{}));
        }
        // Stands for the look already in place, so that the out-of-range rows can tell "left
        // alone" from "set to something".
        engine::Material* untouched = assets.AddMaterial("Untouched", engine::Material());
        engine::Scene& s = b.w.world.scene();
        b.game->m_fogMeshRdr = s.CreateObject("Fog").AddComponent<engine::MeshRenderer>();
        b.game->m_fogMeshRdr->SetSharedMaterial(untouched);
        b.game->m_flyParticleyEffect = s.CreateObject("Fly").AddComponent<engine::ParticleSystem>();
        // Without this the effect might start by itself, and isPlaying would no longer show what
        // SetBackground did.
        b.game->m_flyParticleyEffect->playOnAwake = false;
        b.game->m_imgChapter = s.CreateObject("Chapter").AddComponent<engine::Image>();
        engine::RenderSettings::Of(b.w.world).skybox = nullptr;
        // For slots that change nothing the particles run beforehand, so a stray stop would be
        // noticed.
        if (c.index < 0) b.game->m_flyParticleyEffect->Play();

        b.game->SetBackground(c.slot);

        if (c.index < 0) {
            EXPECT_EQ(engine::RenderSettings::Of(b.w.world).skybox, nullptr);
            EXPECT_EQ(b.game->m_fogMeshRdr->sharedMaterial(), untouched);
            EXPECT_TRUE(b.game->m_flyParticleyEffect->isPlaying()) << "particles left as they were";
            EXPECT_EQ(b.game->m_imgChapter->sprite, nullptr);
            continue;
        }
        const auto i = std::size_t(c.index);
        EXPECT_EQ(engine::RenderSettings::Of(b.w.world).skybox, b.game->m_skyboxMaterial[i]);
        EXPECT_EQ(b.game->m_fogMeshRdr->sharedMaterial(), b.game->m_fogMaterial[i]);
        EXPECT_EQ(b.game->m_flyParticleyEffect->isPlaying(), c.particles);
        EXPECT_EQ(b.game->m_imgChapter->sprite, b.game->m_sptChapter[i]);
    }
}

TEST(StageCycle, NotificationFlagFollowsTheDisplayedNumberAtStartUp) {
    // 3 and 4 sit on the two sides of the threshold. Only the number is stored, and one frame is
    // enough: the flag is set before the stage comes up.
    for (int shown : {3, 4, 9}) {
        BareStages b(16);
        b.w.prefs.SetInt("RealCurStage", shown);
        b.w.Tick();
        EXPECT_EQ(b.game->isNotification, shown >= 4) << "displayed " << shown;
    }
}

TEST(StageCycle, ResetSaveWipesTheStoreBeforeAnythingIsRead) {
    BareStages b(16);
    b.w.StoreProgress(9, 20);
    b.w.prefs.SetInt("Total_IS_Count", 5);
    // Set after construction but before the first frame. Were the counter read ahead of the wipe,
    // it would come out as 5 instead of 0.
    b.game->m_resetSave = true;
    b.w.TickSeconds(0.6f);
    EXPECT_EQ(b.game->m_totalIsCount, 0);
    EXPECT_EQ(b.ActiveSlots(), std::vector<int>{1}) << "a wiped store is a fresh install";
    EXPECT_EQ(b.game->m_realStageNum, 1);
}

TEST(StageCycle, QuitDeletesThePerRunKeysOnly) {
    BareStages b(16);
    b.w.Tick();
    // Written after the first frame, so start-up cannot touch them and whatever is missing later
    // was removed by Quit. The last two keys are the ones that have to outlive the run.
    for (const char* k : {"IsFirstEnter", "AdIS", "AdRV", "AdBN", "CurStage", "Total_RV_Count"}) b.w.prefs.SetInt(k, 1);
    b.w.world.Quit();
    for (const char* k : {"IsFirstEnter", "AdIS", "AdRV", "AdBN"}) EXPECT_FALSE(b.w.prefs.HasKey(k)) << k;
    EXPECT_TRUE(b.w.prefs.HasKey("CurStage"));
    EXPECT_TRUE(b.w.prefs.HasKey("Total_RV_Count"));
}

TEST(StageCycle, CountersAreLoadedAtStartUp) {
    BareStages b(16);
    b.w.prefs.SetInt("Total_IS_Count", 12);
    b.w.prefs.SetInt("Total_RV_Count", 3);
    b.w.Tick();
    EXPECT_EQ(b.game->m_totalIsCount, 12);
    EXPECT_EQ(b.game->m_totalRvCount, 3);
}

// ---- the full test stage -----------------------------------------------------------------

TEST(StageScene, StageWithoutStartPointIsRefusedWhenTheSceneLoads) {
    GameTestWorld w;
    const engine::Json scene = engine::Json::parse(R"({
      "objects": [
        {"name": "GameManager", "components": [{"type": "InGameManager", "m_stageObj": ["/A", "/B"]}]},
        {"name": "A", "children": [{"name": "Start", "tag": "PlayerStartPos"}]},
        {"name": "B", "children": [{"name": "Floor"}]}
      ]})");
    std::vector<std::string> errors;
    // Stage A is sound and only B lacks a tagged start point, so one bad stage has to be enough to
    // refuse the whole scene.
    EXPECT_FALSE(engine::SceneLoader::LoadJson(w.world, scene, "bad_stage.json", errors));
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].find("\"B\""), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("PlayerStartPos"), std::string::npos) << errors[0];
    EXPECT_EQ(errors[0].find("\"A\""), std::string::npos) << "only the broken stage is named: " << errors[0];
    EXPECT_EQ(w.world.scene().Find("/GameManager"), nullptr) << "a refused scene leaves nothing behind";
}

TEST(StageScene, EveryStageEntryParksTheSkipButtonAndEnablesRetry) {
    GameTestWorld w;
    ASSERT_TRUE(w.LoadStage());
    auto* skip = w.Obj("/Canvas/Skip").GetComponent<engine::RectTransform>();
    auto* retry = w.Obj("/Canvas/Retry").GetComponent<engine::Button>();
    // Both widgets are first put into the wrong state, so the values checked below can only come
    // from the stage entry.
    skip->SetAnchoredPosition(engine::Vec2(0.f));
    retry->interactable = false;
    w.TickSeconds(0.6f);
    EXPECT_EQ(skip->anchoredPosition(), engine::Vec2(186.f, -470.f));
    EXPECT_TRUE(retry->interactable);
    w.game().NextStage();
    EXPECT_FALSE(retry->interactable) << "the advance disables retry until the stage is ready";
}

TEST(StageScene, GoNextStageHidesTheJoystickAndAdvances) {
    GameTestWorld w;
    ASSERT_TRUE(w.LoadStage());
    // Stored between loading and running: the progress is read in the first frames, so it has to
    // be there before RunToStart.
    w.StoreProgress(5, 5);
    ASSERT_TRUE(w.RunToStart());
    ASSERT_NE(Joystick::m_canvasGroup, nullptr);
    // A visible stick to begin with, so that the 0 below is the work of GoNextStage.
    Joystick::m_canvasGroup->alpha = 0.7f;
    w.game().GoNextStage();
    EXPECT_EQ(Joystick::m_canvasGroup->alpha, 0.f);
    EXPECT_EQ(w.game().m_stageNum, 6);
    EXPECT_EQ(w.prefs.GetInt("RealCurStage"), 6);
    EXPECT_FALSE(w.prefs.HasKey("AdBN")) << "advertising is off: no banner bookkeeping";
}

TEST(StageScene, TitleOverlayShowsOncePerRunAndTheFirstTouchRemovesIt) {
    GameTestWorld w;
    ASSERT_TRUE(w.LoadStage());
    w.TickSeconds(0.6f);
    InGameManager& g = w.game();
    GameObject& prompt = w.Obj("/Canvas/TouchToStart");
    GameObject& title = w.Obj("/Canvas/Title0");
    GameObject& mainUi = w.Obj("/Canvas/MainUi");
    GameObject& moveHint = w.Obj("/Canvas/FirstStart/TutMoving");

    g.SetTouchToStart(false);
    EXPECT_FALSE(prompt.activeSelf()) << "a removal before any showing does nothing";
    EXPECT_TRUE(mainUi.activeSelf());
    EXPECT_FALSE(w.prefs.HasKey("IsFirstEnter"));

    // The first showing also writes IsFirstEnter, which marks the title as seen. Quit deletes that
    // key, so the mark lasts for one run.
    g.SetTouchToStart(true);
    EXPECT_TRUE(prompt.activeSelf());
    EXPECT_TRUE(title.activeSelf());
    EXPECT_FALSE(mainUi.activeSelf());
    EXPECT_EQ(w.prefs.GetInt("IsFirstEnter"), 1);

    g.SetTouchToStart(false);
    EXPECT_FALSE(prompt.activeSelf());
    EXPECT_FALSE(title.activeSelf());
    EXPECT_TRUE(mainUi.activeSelf());
    EXPECT_TRUE(moveHint.activeSelf()) << "displayed stage 1 shows the movement hint";

    // Changes two things for the last call: the title was already shown, so it must stay away, and
    // the displayed number is no longer 1, so the hint panel must go as well.
    g.m_realStageNum = 2;
    g.SetTouchToStart(true);
    EXPECT_FALSE(prompt.activeSelf()) << "shown once per run";
    EXPECT_FALSE(w.Obj("/Canvas/FirstStart").activeSelf()) << "away from stage 1 the hint panel goes";
}
