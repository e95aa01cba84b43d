// The sound manager, loaded from a scene file that names the synthesised clips, and the settings
// panel's clock freeze.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GameTypes.h"
#include "common/EffectSlot.h"
#include "common/PrefKeys.h"
#include "engine/audio/AudioClipLibrary.h"
#include "engine/audio/AudioTypes.h"
#include "engine/core/World.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/scene/SceneLoader.h"
#include "presentation/SettingManager.h"
#include "presentation/SoundManager.h"

namespace {

// Listed in the order of the manager's clip array, since the test pairs the two by index. The last
// entry, "None", has a clip of its own as well. A new clip needs its name at the same place here,
// and the expected count of 18 raised.
const char* const kEffectNames[] = {"Button", "NewChapter", "Door_Open", "Door_Close", "Canon", "Exit",
                                    "skill2", "Clock", "WithClock", "PlayerDie", "PlayerAppear", "Fail",
                                    "StandAppear1", "StandAppear2", "StandAppear2With", "Lever", "SwitchFake",
                                    "None"};

}  // namespace

// Loads the clip folder once for the suite and a new world from the scene file for each test. The
// on/off switches of SoundManager are static and outlive a world, so the tests that press one
// press it twice and leave it on, as they found it.
class SoundManagerTest : public ::testing::Test {
protected:
    // The types are registered here, before any test loads a scene that names them. The outcome of
    // the folder setup is kept in static members, and SetUp fails each test with the library's own
    // message when it went wrong.
    static void SetUpTestSuite() {
        engine::RegisterAudioTypes();
        RegisterGameTypes();
        // Once for the suite: setting the folder drops every clip loaded so far.
        std::string error;
        libraryReady_ = engine::AudioClipLibrary::Get().SetDirectory(STEPBACK_SOUND_DIR, &error);
        libraryError_ = error;
    }
    void SetUp() override {
        ASSERT_TRUE(libraryReady_) << libraryError_;
        std::vector<std::string> errors;
        const bool loaded =
            engine::SceneLoader::LoadFile(world, std::string(PRESENTATION_TEST_DATA) + "/sound_scene.json", errors);
        // Each loader message becomes a failure of its own, so a scene that loads with complaints
        // does not pass either.
        for (const auto& e : errors) ADD_FAILURE() << e;
        ASSERT_TRUE(loaded);
        // One frame runs before the instance is looked up and before any test body begins.
        Step(1.f / 60.f);
        sound = SoundManager::uniqueInstance;
        ASSERT_NE(sound, nullptr);
        // The music is the source on the manager's own object, unlike the effect slots and one-off
        // players.
        music = sound->GetComponent<engine::AudioSource>();
    }
    // Rounds to the nearest frame and runs at least one; 0.25 s is 15 frames.
    void Step(float seconds) {
        for (int i = 0, n = int(seconds * 60.f + 0.5f); i < std::max(n, 1); ++i) world.Tick(1.f / 60.f);
    }
    // Counts direct children by name. The comparison adds 1 for each match.
    int EffectSoundChildren() const {
        int n = 0;
        for (engine::Transform* c : sound->transform().children()) n += c->gameObject().name() == "EffectSound";
        return n;
    }

    static inline bool libraryReady_ = false;
    static inline std::string libraryError_;
    engine::World world;
    SoundManager* sound = nullptr;
    engine::AudioSource* music = nullptr;
};

// The exact count also guards the lookups in kEffectNames, which has 18 entries. After the first
// frame the music plays by itself, while the slot sources hold a clip and stay silent.
TEST_F(SoundManagerTest, SceneNamesEveryClipAndSourceByName) {
    ASSERT_EQ(sound->m_effectClips.size(), 18u);
    for (std::size_t i = 0; i < sound->m_effectClips.size(); ++i) {
        ASSERT_NE(sound->m_effectClips[i], nullptr) << kEffectNames[i];
        EXPECT_EQ(sound->m_effectClips[i]->name(), std::string("effect_") + kEffectNames[i]);
    }
    ASSERT_GE(sound->m_effectSnd.size(), 14u);
    for (engine::AudioSource* s : sound->m_effectSnd) {
        ASSERT_NE(s, nullptr);
        EXPECT_NE(s->clip, nullptr) << s->name();
        EXPECT_FALSE(s->isPlaying()) << s->name();
    }
    EXPECT_TRUE(music->isPlaying());
    EXPECT_TRUE(sound->m_ltEffectPlayer.empty());
}

// Canon is played twice to show that a player is not reused, not even for the same clip. Only the
// middle one loops, and each has its own volume, so a mix-up between the players would show.
TEST_F(SoundManagerTest, EachOneOffPlayerIsANewChildThatStaysAfterItEnds) {
    const SoundManager::eEffect played[] = {eEffect::Canon, eEffect::Fail, eEffect::Canon};
    const float volumes[] = {0.7f, 0.5f, 0.3f};
    for (int i = 0; i < 3; ++i) sound->PlayEffectSound(played[i], volumes[i], i == 1);
    ASSERT_EQ(sound->m_ltEffectPlayer.size(), 3u);
    EXPECT_EQ(EffectSoundChildren(), 3);
    for (int i = 0; i < 3; ++i) {
        engine::AudioSource* s = sound->m_ltEffectPlayer[std::size_t(i)];
        EXPECT_EQ(&s->transform().parent()->gameObject(), &sound->gameObject());
        EXPECT_EQ(s->clip, sound->m_effectClips[std::size_t(played[i])]);
        EXPECT_FLOAT_EQ(s->volume, volumes[i]);
        EXPECT_EQ(s->loop, i == 1);
        EXPECT_TRUE(s->isPlaying());
    }
    // Long after the shots have ended the players are still there.
    Step(3.f);
    EXPECT_FALSE(sound->m_ltEffectPlayer[0]->isPlaying());
    EXPECT_TRUE(sound->m_ltEffectPlayer[1]->isPlaying()) << "the looping one";
    EXPECT_EQ(EffectSoundChildren(), 3);
    EXPECT_EQ(sound->m_ltEffectPlayer.size(), 3u);
}

// Both sounds are asked for in the same frame. At 0.3 s the clock has not begun; at 0.55 s it
// stands near 0.15 s and the other near 0.55 s. The expected gap of 0.4 s is checked against 0.3 s
// to leave a margin.
TEST_F(SoundManagerTest, TheClockStartsFourTenthsOfASecondLate) {
    sound->PlayEffectSound(eEffect::Clock, 1.f, false);
    sound->PlayEffectSound(eEffect::WithClock, 1.f, false);
    engine::AudioSource* clock = sound->m_ltEffectPlayer[0];
    engine::AudioSource* other = sound->m_ltEffectPlayer[1];
    Step(0.3f);
    EXPECT_FLOAT_EQ(clock->time(), 0.f);
    EXPECT_GT(other->time(), 0.2f);
    Step(0.25f);
    EXPECT_GT(clock->time(), 0.f);
    EXPECT_LT(clock->time(), other->time() - 0.3f);
}

// The switch disables the slot sources themselves, and a slot played meanwhile must stay silent. A
// one-off player made while effects are off still sounds.
TEST_F(SoundManagerTest, EffectsOffSilencesTheSlotsButNotTheOneOffPlayers) {
    sound->SetEffectSound();
    EXPECT_FALSE(SoundManager::m_isEffectOn);
    for (engine::AudioSource* s : sound->m_effectSnd) EXPECT_FALSE(s->enabled()) << s->name();
    PlayEffectSlot(eEffectSlot::Door);
    PlayEffectSlot(eEffectSlot::NewChapter, false);  // the new-chapter jingle plays on its disabled source: silent
    for (engine::AudioSource* s : sound->m_effectSnd) EXPECT_FALSE(s->isPlaying()) << s->name();

    sound->PlayEffectSound(eEffect::Fail, 0.7f, false);
    ASSERT_EQ(sound->m_ltEffectPlayer.size(), 1u);
    EXPECT_TRUE(sound->m_ltEffectPlayer.back()->isPlaying());

    // The same call switches back on, after which a slot has to be audible again.
    sound->SetEffectSound();
    EXPECT_TRUE(SoundManager::m_isEffectOn);
    PlayEffectSlot(eEffectSlot::Door);
    EXPECT_TRUE(sound->m_effectSnd[std::size_t(eEffectSlot::Door)]->isPlaying());
}

// The position must stand still for a whole second of pause and then run on from there. A restart
// from zero would give about 0.5 s instead of about 1.5 s.
TEST_F(SoundManagerTest, MusicPausesAndResumesWhereItStopped) {
    Step(1.f);
    sound->SetBgmSound();
    EXPECT_FALSE(SoundManager::m_isBgmOn);
    EXPECT_TRUE(music->isPaused());
    const float pausedAt = music->time();
    EXPECT_GT(pausedAt, 0.9f);
    Step(1.f);
    EXPECT_FLOAT_EQ(music->time(), pausedAt);
    sound->SetBgmSound();
    EXPECT_TRUE(SoundManager::m_isBgmOn);
    EXPECT_TRUE(music->isPlaying());
    Step(0.5f);
    EXPECT_NEAR(music->time(), pausedAt + 0.5f, 0.05f);
}

TEST_F(SoundManagerTest, VibrationSwitchStoresEveryPress) {
    // The process id keeps test runs side by side from sharing a file, and a leftover with the
    // same name is removed first.
    const std::string path = ::testing::TempDir() + "/sound_prefs_" + std::to_string(::getpid()) + ".db";
    std::filesystem::remove(path);
    engine::PrefsStore prefs;
    ASSERT_TRUE(prefs.Open(path));
    world.prefs = &prefs;

    sound->SetVibrate();
    EXPECT_FALSE(SoundManager::m_isVibrateOn);
    // The fallback of -1 tells "nothing stored" apart from a stored 0.
    EXPECT_EQ(prefs.GetInt(PrefKeys::SetVibrate, -1), 0);
    sound->SetVibrate();
    EXPECT_TRUE(SoundManager::m_isVibrateOn);
    EXPECT_EQ(prefs.GetInt(PrefKeys::SetVibrate, -1), 1);
    // The world belongs to the fixture and outlives the local store, so the pointer is cleared
    // before the store closes and goes out of scope.
    world.prefs = nullptr;
    prefs.Close();
    std::filesystem::remove(path);
}

// The half second of ticks must add nothing to game time, so the two readings are compared as
// equal rather than near.
TEST_F(SoundManagerTest, SettingPanelFreezesTheGameClockAndHidesItself) {
    SettingManager* setting = engine::FindObjectOfType<SettingManager>();
    ASSERT_NE(setting, nullptr);
    engine::GameObject* panel = setting->m_settingBGObj;
    ASSERT_NE(panel, nullptr);
    const double before = world.time.time;
    setting->SettingOn();
    Step(0.5f);
    EXPECT_FLOAT_EQ(world.time.timeScale, 0.f);
    EXPECT_DOUBLE_EQ(world.time.time, before);
    // Sounds run on real time, frozen clock or not.
    EXPECT_TRUE(music->isPlaying());

    // The test restores the scale itself, so it says nothing about SettingOff doing so; only the
    // hiding of the panel is checked after it.
    world.time.timeScale = 1.f;  // the close button's part
    setting->SettingOff();
    EXPECT_FALSE(panel->activeSelf());
}

// The slot names of the code agree with the game scene: the source each named slot plays
// carries the clip made for that slot (the synthesiser names them slot_NN_<what>).
TEST(EffectSlots, TheGameSceneSourceOfEachNamedSlotCarriesItsClip) {
    // The game scene is read as plain JSON and no world is built from it. The folder comes from
    // the environment, and the test fails when the variable is not set.
    const char* assets = std::getenv("STEPBACK_ASSETS");
    ASSERT_NE(assets, nullptr);
    std::ifstream in(std::string(assets) + "/scenes/InGameScene (v3.0).json");
    ASSERT_TRUE(in);
    const engine::Json scene = engine::Json::parse(in, nullptr, true, /*ignore_comments=*/true);
    const engine::Json* soundObj = nullptr;
    for (const engine::Json& o : scene["objects"])
        if (o.value("name", "") == "SoundManager") soundObj = &o;
    ASSERT_NE(soundObj, nullptr);
    const engine::Json* sources = nullptr;
    for (const engine::Json& c : (*soundObj)["components"])
        if (c.value("type", "") == "SoundManager") sources = &c["m_effectSnd"];
    ASSERT_NE(sources, nullptr);
    // Follows a slot the way the scene stores it: the slot's number picks a path in m_effectSnd,
    // the path names a direct child of SoundManager, and that child's AudioSource names the clip.
    // A broken link returns a text in brackets, which then fails the comparison and shows where
    // the chain ended.
    auto clipAt = [&](eEffectSlot slot) -> std::string {
        const std::size_t i = std::size_t(slot);
        if (i >= sources->size()) return "(no source)";
        const std::string path = (*sources)[i].get<std::string>();
        for (const engine::Json& child : (*soundObj)["children"])
            if ("/SoundManager/" + child.value("name", "") == path)
                for (const engine::Json& c : child["components"])
                    if (c.value("type", "") == "AudioSource") return c.value("clip", "");
        return "(no clip at " + path + ")";
    };
    // The number in each clip name is the expected place in m_effectSnd. There is no row for 04,
    // so the source at that place is not checked.
    const std::pair<eEffectSlot, const char*> slots[] = {
        {eEffectSlot::Switch, "slot_00_switch"},           {eEffectSlot::FakeSwitch, "slot_01_switch_abnormal"},
        {eEffectSlot::NewChapter, "slot_02_new_chapter"},  {eEffectSlot::Door, "slot_03_door"},
        {eEffectSlot::Goal, "slot_05_goal"},               {eEffectSlot::Rewind, "slot_06_rewind"},
        {eEffectSlot::RewindClock, "slot_07_rewind_clock"}, {eEffectSlot::RewindClockWarp, "slot_08_rewind_clock_warp"},
        {eEffectSlot::Appear, "slot_09_appear"},           {eEffectSlot::Stand, "slot_10_stand"},
        {eEffectSlot::PuzzleStand, "slot_11_puzzle_stand"}, {eEffectSlot::Lever, "slot_12_lever"},
        {eEffectSlot::Prison, "slot_13_prison"},
    };
    for (const auto& [slot, clip] : slots) EXPECT_EQ(clipAt(slot), clip) << "slot " << int(slot);
}
