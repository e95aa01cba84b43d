/*
 * Runs one AudioSource inside a World whose AudioSystem has no device, and moves time only through
 * Tick with chosen steps, so the expected positions can be worked out by hand. Results are read at
 * three levels: the source's own state, the system's voice count, and the null backend's record of
 * what sounds and how loud. The voice joins them: the source or VoicesOf gives it, and
 * BackendHandleOf turns it into the handle that the backend is asked about.
 */
#include <gtest/gtest.h>

#include "WavBytes.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/NullAudioBackend.h"

using namespace engine;

namespace {

class AudioSourceTest : public ::testing::Test {
protected:
    AudioSourceTest()
        : second("second", 1, 8000, Ramp(8000)), half("half", 1, 8000, Ramp(4000)),
          audio(world.AddSubsystem<AudioSystem>(world)) {
        world.time.fixedDeltaTime = 0.f;
        // The longest step in these tests is 1 s, well under this limit.
        world.time.maximumDeltaTime = 10.f;
        object = &world.scene().CreateObject("Speaker");
        source = object->AddComponent<AudioSource>();
        source->clip = &second;
    }
    // The cast is unchecked. It relies on an AudioSystem made without options using the null
    // backend; the first test checks that there is no device.
    NullAudioBackend& backend() { return static_cast<NullAudioBackend&>(audio.backend()); }

    // Stays ahead of audio: members initialise in declaration order, and audio's initialiser adds
    // the subsystem to this world.
    World world;
    AudioClip second;  // 1 s
    AudioClip half;    // 0.5 s
    AudioSystem& audio;
    GameObject* object = nullptr;
    AudioSource* source = nullptr;
};

}  // namespace

TEST_F(AudioSourceTest, PositionFollowsRealTimeAndStopResets) {
    EXPECT_FALSE(audio.hasDevice());
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    world.Tick(0.25f);
    EXPECT_NEAR(source->time(), 0.25f, 1e-5f);
    world.time.timeScale = 0.f;  // a frozen game clock does not stop sound
    world.Tick(0.25f);
    EXPECT_NEAR(source->time(), 0.5f, 1e-5f);
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->time(), 0.f);
    // Counted without another Tick, so Stop has to give up the voice at once.
    EXPECT_EQ(audio.voiceCount(), 0u);
}

TEST_F(AudioSourceTest, SoundStartedDuringAFrameCountsFromTheNextFrame) {
    // Calls Play from inside a frame's update. The isPlaying guard matters on the second frame,
    // because Play on a playing source would put the position back to 0.
    struct Starter : Component {
        AudioSource* target = nullptr;
        void Update() override {
            if (!target->isPlaying()) target->Play();
        }
    };
    object->AddComponent<Starter>()->target = source;
    world.Tick(0.1f);
    EXPECT_TRUE(source->isPlaying());
    // The start came during this frame, so its 0.1 s is not credited to the sound. The next frame
    // is the first to count and brings the position to 0.1.
    EXPECT_EQ(source->time(), 0.f);
    world.Tick(0.1f);
    EXPECT_NEAR(source->time(), 0.1f, 1e-5f);
}

TEST_F(AudioSourceTest, PauseHoldsThePositionAndPlayOrUnPauseResumesIt) {
    source->loop = true;
    source->Play();
    world.Tick(0.3f);
    source->Pause();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(source->isPaused());
    // The voice outlives the pause and keeps its backend handle, so the same handle can be checked
    // again after UnPause.
    const int handle = audio.BackendHandleOf(source->voice());
    EXPECT_FALSE(backend().IsSounding(handle));
    world.Tick(0.5f);
    EXPECT_NEAR(source->time(), 0.3f, 1e-5f);

    source->UnPause();
    EXPECT_TRUE(backend().IsSounding(handle));
    world.Tick(0.2f);
    EXPECT_NEAR(source->time(), 0.5f, 1e-5f);

    // The music switch plays a paused track again: it goes on from where it paused.
    source->Pause();
    world.Tick(1.f);
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    world.Tick(0.1f);
    // 0.3 + 0.2 from before the pause plus 0.1 after it. A restart would have given 0.1.
    EXPECT_NEAR(source->time(), 0.6f, 1e-5f);

    // Play on a playing source starts the clip again.
    source->Play();
    EXPECT_EQ(source->time(), 0.f);
    // A restart replaces the clip's voice; it does not lay a second one over it.
    EXPECT_EQ(audio.voiceCount(), 1u);
}

TEST_F(AudioSourceTest, LoopsWrapAndOtherClipsEndAfterTheirLength) {
    source->loop = true;
    source->Play();
    // The steps add up to 1.8 s, and one wrap of the 1 s clip leaves 0.8.
    for (int i = 0; i < 3; ++i) world.Tick(0.6f);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.8f, 1e-4f);

    source->loop = false;
    // Restarts from 0, so the next two steps reach 0.9 s, still inside the clip, and then 1.1 s,
    // past its end.
    source->Play();
    world.Tick(0.9f);
    EXPECT_TRUE(source->isPlaying());
    world.Tick(0.2f);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->time(), 0.f);
    EXPECT_EQ(audio.voiceCount(), 0u);
}

TEST_F(AudioSourceTest, PitchScalesTheSpeedAndTheLength) {
    source->pitch = 2.f;
    source->Play();
    world.Tick(0.3f);
    EXPECT_NEAR(source->time(), 0.6f, 1e-5f);
    // 0.55 s of real time at pitch 2 covers 1.1 s of the clip, so it has ended although less than
    // its nominal length has passed.
    world.Tick(0.25f);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, PlayDelayedWaitsThenStartsWithTheRemainder) {
    source->PlayDelayed(0.4f);
    // A source waiting out its delay already counts as playing, though it has no backend handle
    // yet.
    EXPECT_TRUE(source->isPlaying());
    world.Tick(0.3f);
    EXPECT_EQ(source->time(), 0.f);
    EXPECT_NEAR(source->delayLeft(), 0.1f, 1e-5f);
    EXPECT_EQ(audio.BackendHandleOf(source->voice()), -1) << "nothing sounds during the delay";
    // Of this 0.2 s step, 0.1 s uses up the delay and the other 0.1 s goes into the clip, so the
    // start does not slip to a frame boundary.
    world.Tick(0.2f);
    EXPECT_NEAR(source->time(), 0.1f, 1e-5f);
    EXPECT_EQ(source->delayLeft(), 0.f);
    EXPECT_TRUE(backend().IsSounding(audio.BackendHandleOf(source->voice())));
}

TEST_F(AudioSourceTest, OneShotsPlayBesideTheClipAndEndOnTheirOwn) {
    source->loop = true;
    source->volume = 0.8f;
    source->Play();
    source->PlayOneShot(&half, 0.5f);
    const auto voices = audio.VoicesOf(*source);
    ASSERT_EQ(voices.size(), 2u);
    // Index 1 is the one-shot, started after the clip. Its own scale multiplies the source volume:
    // 0.8 * 0.5 = 0.4.
    EXPECT_FLOAT_EQ(backend().VolumeOf(audio.BackendHandleOf(voices[1])), 0.4f);
    world.Tick(0.4f);
    EXPECT_EQ(audio.voiceCount(), 2u);
    world.Tick(0.2f);
    EXPECT_EQ(audio.voiceCount(), 1u) << "the one-shot ended after 0.5 s";
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.6f, 1e-5f);

    source->Stop();
    // This source never gets a clip, so only the one-shot can make isPlaying true.
    AudioSource* quiet = world.scene().CreateObject("Quiet").AddComponent<AudioSource>();
    quiet->PlayOneShot(&half);
    EXPECT_TRUE(quiet->isPlaying());
    EXPECT_EQ(quiet->time(), 0.f) << "a one-shot is not the source's clip";
    world.Tick(0.6f);
    EXPECT_FALSE(quiet->isPlaying());
}

TEST_F(AudioSourceTest, DisabledOrInactiveSourcesPlayNothing) {
    // Calls made while disabled are dropped, not saved up: no voice exists afterwards.
    source->SetEnabled(false);
    source->Play();
    source->PlayDelayed(0.1f);
    source->PlayOneShot(&half);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(audio.voiceCount(), 0u);

    // Keeps SetEnabled(true) from starting the clip by itself, so the voices below come from the
    // explicit calls alone.
    source->playOnAwake = false;
    source->SetEnabled(true);
    source->Play();
    source->PlayOneShot(&half);
    source->SetEnabled(false);
    EXPECT_FALSE(source->isPlaying()) << "disabling stops every voice";
    EXPECT_EQ(audio.voiceCount(), 0u);

    source->SetEnabled(true);
    source->PlayDelayed(0.2f);
    object->SetActive(false);
    EXPECT_EQ(audio.voiceCount(), 0u) << "deactivating stops a pending delayed start too";
    // Runs well past the 0.2 s delay to show that the pending start was dropped and does not fire
    // late.
    world.Tick(0.5f);
    EXPECT_FALSE(source->isPlaying());
    source->Play();
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, EnablingAPlayOnAwakeSourcePlaysIt) {
    // Switched off first so that SetActive(true) is a real change to active, which is what
    // triggers the start.
    object->SetActive(false);
    source->playOnAwake = true;
    source->loop = true;
    object->SetActive(true);
    EXPECT_TRUE(source->isPlaying());
}

TEST_F(AudioSourceTest, DestroyingThePlayingSourceStopsIt) {
    source->loop = true;
    source->Play();
    source->PlayOneShot(&half);
    Destroy(*source);
    // The voices are counted after a frame has run. The source pointer must not be used from here
    // on.
    world.Tick(0.1f);
    EXPECT_EQ(audio.voiceCount(), 0u);

    AudioSource* other = world.scene().CreateObject("Other").AddComponent<AudioSource>();
    other->clip = &second;
    other->Play();
    // Destroying the whole object has to end its component's voice just as destroying the
    // component does.
    Destroy(other->gameObject());
    world.Tick(0.1f);
    EXPECT_EQ(audio.voiceCount(), 0u);
}

TEST_F(AudioSourceTest, VolumeMixesSourceBusAndMaster) {
    // One mix: the music flag picks which of the two buses applies, and the other must have no
    // effect.
    struct Case {
        float volume;
        bool mute;
        bool music;
        float master, musicBus, effectBus;
        float expected;
    };
    // Source * master * chosen bus. The first two rows differ only in the flag: 0.5 * 1 * 1 = 0.5
    // on the effect bus, 0.5 * 1 * 0.2 = 0.1 on the music bus. The third is 1 * 0.5 * 0.5 = 0.25.
    const Case cases[] = {
        {0.5f, false, false, 1.f, 0.2f, 1.f, 0.5f},
        {0.5f, false, true, 1.f, 0.2f, 1.f, 0.1f},
        {1.f, false, false, 0.5f, 1.f, 0.5f, 0.25f},
        {1.f, true, false, 1.f, 1.f, 1.f, 0.f},
        {3.f, false, false, 1.f, 1.f, 1.f, 1.f},  // out-of-range volumes clamp
    };
    source->loop = true;
    for (const Case& c : cases) {
        source->volume = c.volume;
        source->mute = c.mute;
        source->music = c.music;
        audio.masterVolume = c.master;
        audio.musicVolume = c.musicBus;
        audio.effectVolume = c.effectBus;
        // Starts a new voice for each row with no Tick between, so the level must be right from
        // the start of the sound.
        source->Play();
        EXPECT_FLOAT_EQ(backend().VolumeOf(audio.BackendHandleOf(source->voice())), c.expected)
            << "volume " << c.volume << " music " << c.music;
    }
    // Levels changed while a sound plays reach it on the next frame.
    audio.masterVolume = 0.5f;
    world.Tick(0.01f);
    // The last row left the source volume at 3 and the buses at 1. Getting 0.5 shows that the
    // source volume is clamped to 1 before the master applies; clamping only the product 1.5 would
    // give 1.
    EXPECT_FLOAT_EQ(backend().VolumeOf(audio.BackendHandleOf(source->voice())), 0.5f);
}
