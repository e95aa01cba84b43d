/*
 * Feeds WAV bytes built in memory to the clip parser, then real files in a temporary folder to the
 * file loader and the clip library, and compares what comes back with what was written. The
 * library is one object shared by the whole process, so its tests go through a fixture that points
 * it at a fresh folder and clears it afterwards. A stub loader context shows who answers first
 * when a clip field is loaded by name: the loader, then the library.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <unistd.h>

#include "WavBytes.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioClipLibrary.h"
#include "engine/platform/Log.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// The process id keeps two test runs at the same time out of each other's folder. Whatever an
// earlier run left under the same name is wiped first, so a second call with the same name in one
// process empties the folder of the first.
fs::path TempDir(const std::string& name) {
    fs::path dir = fs::temp_directory_path() / ("stepback_audio_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

}  // namespace

TEST(WavLoad, ReadsSamplesRateChannelsAndLength) {
    WavSpec wav;
    wav.channels = 2;
    wav.rate = 22050;
    // 11025 frames of two samples each, 22050 samples in all. frames() counts per channel, so the
    // length is 11025 / 22050 = 0.5 s; counting single samples would give 1 s.
    wav.samples = Ramp(11025, 2);
    wav.withListChunk = true;  // an odd chunk before the data must be skipped with its pad byte
    std::string error;
    auto clip = AudioClip::ParseWav(MakeWav(wav), "stereo", error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->frequency(), 22050);
    EXPECT_EQ(clip->frames(), 11025u);
    EXPECT_FLOAT_EQ(clip->length(), 0.5f);
    EXPECT_EQ(clip->samples(), wav.samples);
}

TEST(WavLoad, AcceptsExtensiblePcm) {
    WavSpec wav;
    // The extensible header carries its own format tag and names PCM further in, so a parser that
    // looked at the tag alone would refuse this file.
    wav.extensible = true;
    wav.samples = Ramp(100);
    std::string error;
    auto clip = AudioClip::ParseWav(MakeWav(wav), "ext", error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->frames(), 100u);
}

TEST(WavLoad, RejectsBrokenFilesWithAReason) {
    WavSpec good;
    good.samples = Ramp(400);
    const std::vector<std::uint8_t> valid = MakeWav(good);
    struct Case {
        const char* what;
        // Built when the case runs. The cutting lambdas hold a reference to the valid file above,
        // which must outlive the table.
        std::function<std::vector<std::uint8_t>()> bytes;
        const char* reason;
    };
    // The cuts follow the WAV layout: 12 bytes of RIFF header, then a format chunk of 8 + 16
    // bytes. Byte 30 falls inside the format chunk, byte 36 is just past it with nothing behind,
    // and 101 bytes off the end leave a data chunk shorter than its stated size.
    const Case cases[] = {
        {"empty", [] { return std::vector<std::uint8_t>{}; }, "not a WAV file"},
        {"garbage", [] { return std::vector<std::uint8_t>(64, 0x5A); }, "not a WAV file"},
        {"cut in the samples", [&] { return std::vector<std::uint8_t>(valid.begin(), valid.end() - 101); },
         "truncated"},
        {"cut in the header", [&] { return std::vector<std::uint8_t>(valid.begin(), valid.begin() + 30); },
         "truncated"},
        {"8-bit", [] { WavSpec s; s.bits = 8; s.samples = Ramp(10); return MakeWav(s); }, "8 bits"},
        {"float samples", [] { WavSpec s; s.formatTag = 3; s.samples = Ramp(10); return MakeWav(s); },
         "expected PCM"},
        {"no data chunk", [&] { return std::vector<std::uint8_t>(valid.begin(), valid.begin() + 36); },
         "no \"data\" chunk"},
        {"half a frame", [] {
             // 20 samples less one leave 19, which is nine stereo frames and a lone left sample.
             WavSpec s; s.channels = 2; s.samples = Ramp(10, 2); s.samples.pop_back(); return MakeWav(s); },
         "partial frame"},
    };
    for (const Case& c : cases) {
        // A fresh string for each case, so a reason left by the case before cannot satisfy this
        // one.
        std::string error;
        auto clip = AudioClip::ParseWav(c.bytes(), "bad", error);
        EXPECT_FALSE(clip) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
}

TEST(WavLoad, FileErrorsNameTheFile) {
    const fs::path dir = TempDir("files");
    WavSpec wav;
    wav.samples = Ramp(400);
    auto bytes = MakeWav(wav);
    // The header still states the full data size, so the file ends 50 bytes too early.
    bytes.resize(bytes.size() - 50);
    WriteFile((dir / "cut.wav").string(), bytes);
    std::string error;
    EXPECT_FALSE(AudioClip::LoadWavFile((dir / "cut.wav").string(), error));
    EXPECT_NE(error.find("cut.wav"), std::string::npos) << error;
    EXPECT_NE(error.find("truncated"), std::string::npos) << error;
    EXPECT_FALSE(AudioClip::LoadWavFile((dir / "missing.wav").string(), error));
    EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
    fs::remove_all(dir);
}

class ClipLibraryTest : public ::testing::Test {
protected:
    // The folder is filled before SetDirectory, which reads the manifest. music_main.wav is listed
    // but never written, and broken.wav is written but not listed, so both ways of failing are at
    // hand. A fatal failure here skips the test body, while TearDown still runs.
    void SetUp() override {
        dir = TempDir("library");
        WavSpec wav;
        wav.samples = Ramp(800);  // 0.1 s at 8 kHz
        WriteFile((dir / "effect_Fail.wav").string(), MakeWav(wav));
        WriteFile((dir / "broken.wav").string(), {'R', 'I', 'F', 'F'});
        WriteFile((dir / "manifest.json").string(),
                  std::vector<std::uint8_t>(manifest.begin(), manifest.end()));
        std::string error;
        ASSERT_TRUE(AudioClipLibrary::Get().SetDirectory(dir.string(), &error)) << error;
    }
    void TearDown() override {
        AudioClipLibrary::Get().Clear();
        fs::remove_all(dir);
    }
    fs::path dir;
    std::string manifest = R"({"effects": [{"id": 11, "name": "Fail", "file": "effect_Fail.wav"}],
                               "music": {"name": "main", "file": "music_main.wav"}})";
};

TEST_F(ClipLibraryTest, ManifestNameAndFileNamesGiveTheSameClip) {
    AudioClipLibrary& lib = AudioClipLibrary::Get();
    AudioClip* byManifest = lib.Find("Fail");
    ASSERT_NE(byManifest, nullptr);
    // Pointers are compared, not contents: the three names must lead to one shared clip. Its own
    // name is the file's without the extension, not the manifest's.
    EXPECT_EQ(lib.Find("effect_Fail"), byManifest);
    EXPECT_EQ(lib.Find("effect_Fail.wav"), byManifest);
    EXPECT_EQ(byManifest->name(), "effect_Fail");
    EXPECT_NEAR(byManifest->length(), 0.1f, 1e-6f);
    EXPECT_EQ(lib.manifestNames(), (std::vector<std::string>{"Fail", "main"}));
}

TEST_F(ClipLibraryTest, UnknownOrBrokenClipsAreLoggedOnceWithTheirName) {
    // Must exist before the first Find, or the lines logged by it would be missed.
    log::Capture capture;
    AudioClipLibrary& lib = AudioClipLibrary::Get();
    EXPECT_EQ(lib.Find("main"), nullptr);  // listed but its file is missing
    EXPECT_EQ(lib.Find("broken"), nullptr);
    EXPECT_EQ(lib.Find("broken"), nullptr);
    EXPECT_TRUE(capture.Contains(log::Level::Error, "audio clip \"main\""));
    EXPECT_TRUE(capture.Contains(log::Level::Error, "broken.wav"));
    int brokenLines = 0;
    // A match adds 1. The quotes are part of the search, so the clip's name is counted and a bare
    // broken.wav in a path is not.
    for (auto& l : capture.Lines()) brokenLines += l.text.find("\"broken\"") != std::string::npos;
    EXPECT_EQ(brokenLines, 1);
}

// A process that plays no sound keeps no samples: clips loaded before and after the switch keep
// their length and format, which is all the null backend's timing reads.
TEST_F(ClipLibraryTest, WithoutSamplesClipsKeepTheirLength) {
    AudioClipLibrary& lib = AudioClipLibrary::Get();
    WavSpec longer;
    longer.samples = Ramp(4000);  // 0.5 s at 8 kHz
    WriteFile((dir / "longer.wav").string(), MakeWav(longer));
    AudioClip* before = lib.Find("Fail");
    ASSERT_NE(before, nullptr);
    // Shows that the clip had samples to lose, so finding none later is the work of the switch.
    ASSERT_FALSE(before->samples().empty());
    lib.SetKeepSamples(false);
    AudioClip* after = lib.Find("longer");
    // 1600 samples over two channels are 800 frames, 0.1 s at 8 kHz.
    AudioClip* made = lib.Add(std::make_unique<AudioClip>("tone", 2, 8000, std::vector<std::int16_t>(1600, 7)));
    // Switched back before any check that can end the test: the setting lives in the shared
    // library and would otherwise leak into later tests. The clips must stay empty even so.
    lib.SetKeepSamples(true);
    ASSERT_NE(after, nullptr);
    struct Case {
        AudioClip* clip;
        std::size_t frames;
        float length;
        int channels;
    };
    for (const Case& c : {Case{before, 800, 0.1f, 1}, Case{after, 4000, 0.5f, 1}, Case{made, 800, 0.1f, 2}}) {
        SCOPED_TRACE(c.clip->name());
        EXPECT_TRUE(c.clip->samples().empty());
        EXPECT_EQ(c.clip->frames(), c.frames);
        EXPECT_NEAR(c.clip->length(), c.length, 1e-6f);
        EXPECT_EQ(c.clip->channels(), c.channels);
        EXPECT_EQ(c.clip->frequency(), 8000);
    }
}

TEST_F(ClipLibraryTest, BadManifestIsReported) {
    // Replaces the good manifest with JSON that stops in the middle of a key.
    WriteFile((dir / "manifest.json").string(), {'{', '"', 'x'});
    log::Capture capture;
    std::string error;
    EXPECT_FALSE(AudioClipLibrary::Get().SetDirectory(dir.string(), &error));
    EXPECT_NE(error.find("manifest.json"), std::string::npos) << error;
    EXPECT_NE(AudioClipLibrary::Get().Find("effect_Fail"), nullptr) << "file names still work";
}

namespace {
// Stands in for the scene loader. With asset null it knows no clip and the codec has to turn to
// the library; with asset set it gives that clip for whatever name is asked, provided the kind is
// "clip".
struct StubContext : LoadContext {
    AudioClip* asset = nullptr;
    GameObject* FindObject(std::string_view) override { return nullptr; }
    void Defer(std::function<void()> fix) override { fix(); }
    void* FindAsset(std::string_view kind, std::string_view) override { return kind == "clip" ? asset : nullptr; }
};
}  // namespace

TEST_F(ClipLibraryTest, ClipFieldsLoadByNameThroughTheLoaderThenTheLibrary) {
    StubContext ctx;
    AudioClip* v = nullptr;
    FieldCodec<AudioClip*>::Load(Json("Fail"), v, ctx);
    ASSERT_NE(v, nullptr);
    // Saved under the file's name although it was loaded by the manifest's; both find the same
    // clip.
    EXPECT_EQ(FieldCodec<AudioClip*>::Save(v), Json("effect_Fail"));

    AudioClip own("own", 1, 8000, Ramp(10));
    ctx.asset = &own;
    // The library has no clip of this name, so only the loader can have answered.
    FieldCodec<AudioClip*>::Load(Json("anything"), v, ctx);
    EXPECT_EQ(v, &own);
    ctx.asset = nullptr;

    // v still points at own here, so the null has to overwrite it and not merely leave it alone.
    FieldCodec<AudioClip*>::Load(Json(nullptr), v, ctx);
    EXPECT_EQ(v, nullptr);
    try {
        FieldCodec<AudioClip*>::Load(Json("Nope"), v, ctx);
        FAIL() << "an unknown clip must be rejected";
    } catch (const LoadError& e) {
        EXPECT_NE(std::string(e.what()).find("\"Nope\""), std::string::npos) << e.what();
    }
    EXPECT_THROW(FieldCodec<AudioClip*>::Load(Json(3), v, ctx), LoadError);
}

// A clip from a file holds no samples once loaded (the load checked the whole file): a read
// decodes the file again, a release gives them up again, and a file that has changed or gone
// since plays as silence with a warning, never as another sound or a crash.
TEST(WavLoad, AFileClipDecodesItsSamplesWhenReadAndGivesThemUpAgain) {
    const fs::path dir = TempDir("lazy");
    WavSpec wav;
    wav.samples = Ramp(4000);
    const std::string path = (dir / "step.wav").string();
    WriteFile(path, MakeWav(wav));
    std::string error;
    auto clip = AudioClip::LoadWavFile(path, error);
    ASSERT_TRUE(clip) << error;
    EXPECT_FALSE(clip->holdsSamples());
    // Frames and length come from the check at load time, so asking for them decodes nothing.
    EXPECT_EQ(clip->frames(), 4000u);
    EXPECT_EQ(clip->samples(), wav.samples);
    EXPECT_TRUE(clip->holdsSamples());
    clip->ReleaseSamples();
    EXPECT_FALSE(clip->holdsSamples());
    EXPECT_EQ(clip->frames(), 4000u);

    struct Case {
        const char* name;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"shorter now", [&] {
             WavSpec other = wav;
             // Still a valid WAV, but 100 frames where the clip promised 4000, so it must not be
             // played in its place.
             other.samples = Ramp(100);
             WriteFile(path, MakeWav(other));
         }},
        {"not a sound any more", [&] { WriteFile(path, {'R', 'I', 'F', 'F'}); }},
        {"gone", [&] { fs::remove(path); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before has spoiled or deleted the file, so a good one is put back before a new
        // clip is loaded from it.
        WriteFile(path, MakeWav(wav));
        auto fresh = AudioClip::LoadWavFile(path, error);
        ASSERT_TRUE(fresh) << error;
        c.change();
        log::Capture capture;
        EXPECT_TRUE(fresh->samples().empty());
        EXPECT_TRUE(capture.Contains(log::Level::Warning, "cannot be decoded"));
        // The promised length stays, so whatever is timed by the clip does not shift when its
        // sound is lost.
        EXPECT_EQ(fresh->frames(), 4000u);
    }

    // Made from samples in code: nothing to decode them from, so they stay.
    AudioClip made("made", 1, 44100, Ramp(10));
    made.ReleaseSamples();
    EXPECT_TRUE(made.holdsSamples());
    EXPECT_EQ(made.samples(), Ramp(10));
    fs::remove_all(dir);
}
