/*
 * Runs the audio system on a real SDL device and checks what the null backend cannot show: sample
 * conversion to the device format, mixer channels that pause and resume, and the fall back to
 * silence when the device is taken. Both tests skip themselves if no device opens.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "WavBytes.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SdlAudioBackend.h"
#include "engine/platform/Log.h"

using namespace engine;

// The real mixer on SDL's dummy driver (it consumes audio in real time without a sound card).
TEST(SdlAudio, PlaysPausesAndStopsOnTheMixer) {
    // Must run before the audio system opens its device. The last argument 0 keeps a driver
    // already set in the environment.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    World world;
    log::Capture capture;
    AudioSystem& audio = world.AddSubsystem<AudioSystem>(world, AudioSystem::Options{AudioSystem::Backend::Device, {}});
    // The capture was created before the subsystem, so the first logged line can be given as the
    // reason for skipping.
    if (!audio.hasDevice()) GTEST_SKIP() << "no audio device: " << (capture.Lines().empty() ? "" : capture.Lines()[0].text);
    auto& device = static_cast<SdlAudioBackend&>(audio.backend());
    EXPECT_STREQ(device.name(), "sdl");

    // 1 s of mono at 22050 Hz must come out at the device's rate and channel count.
    AudioClip clip("tone", 1, 22050, Ramp(22050));
    // One second of 16-bit samples, 2 bytes each: a 44100 Hz stereo device would need 176400
    // bytes.
    const double expectedBytes = double(device.deviceFrequency()) * device.deviceChannels() * 2;
    EXPECT_NEAR(double(device.ConvertedBytes(clip, 1.f)), expectedBytes, expectedBytes * 0.01);
    EXPECT_NEAR(double(device.ConvertedBytes(clip, 2.f)), expectedBytes / 2, expectedBytes * 0.01)
        << "double pitch: half as many device frames";

    AudioSource* source = world.scene().CreateObject("Speaker").AddComponent<AudioSource>();
    source->clip = &clip;
    source->loop = true;
    source->Play();
    const int channel = audio.BackendHandleOf(source->voice());
    ASSERT_GE(channel, 0);
    EXPECT_TRUE(device.IsSounding(channel));
    source->Pause();
    EXPECT_FALSE(device.IsSounding(channel)) << "a paused channel is not sounding";
    source->UnPause();
    EXPECT_TRUE(device.IsSounding(channel));

    AudioSource* second = world.scene().CreateObject("Other").AddComponent<AudioSource>();
    second->clip = &clip;
    second->Play();
    EXPECT_NE(audio.BackendHandleOf(second->voice()), channel) << "each voice has its own channel";

    source->Stop();
    EXPECT_FALSE(device.IsSounding(channel));
    world.Tick(0.01f);
    // Stopping the first source must free only its own channel; the second has played just 0.01 s
    // of its 1 s clip.
    EXPECT_TRUE(second->isPlaying());
}

TEST(SdlAudio, ASecondDeviceFallsBackToSilence) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    World first;
    AudioSystem& a = first.AddSubsystem<AudioSystem>(first, AudioSystem::Options{AudioSystem::Backend::Device, {}});
    if (!a.hasDevice()) GTEST_SKIP() << "no audio device";
    // The first world is still alive here and holds the device, which is what makes the second one
    // fall back.
    World second;
    AudioSystem& b = second.AddSubsystem<AudioSystem>(second, AudioSystem::Options{AudioSystem::Backend::Device, {}});
    EXPECT_FALSE(b.hasDevice());
    EXPECT_STREQ(b.backend().name(), "null");
}
