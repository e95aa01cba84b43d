// The web build's sounds: every clip written as Ogg Vorbis by the generator loads through the
// engine's clip loader with the WAV clip's format and length, and sounds like it.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioClipLibrary.h"
#include "sfx/OggWriter.h"
#include "sfx/SoundGenerator.h"

namespace fs = std::filesystem;
using engine::AudioClip;
using sfx::SoundGenerator;

namespace {

// Generates the whole sound set once per suite, as WAV and as Ogg, under the shared root_, and the
// fixture's tests only read those two folders. Each test finds its files through the folder's
// manifest, so generation has to finish before Manifest or Files is called. The WAV clips serve as
// the reference: the Ogg clips are paired with them by position in the file list and compared
// after decoding. The refusal test at the end stands outside the fixture and encodes a short tone
// of its own.
class OggSounds : public testing::Test {
protected:
    // The process id keeps test processes running at the same time out of each other's folder.
    // Clearing it first drops files left by an earlier process that had the same id.
    static void SetUpTestSuite() {
        root_ = fs::temp_directory_path() / ("sfxgen_ogg_test_" + std::to_string(::getpid()));
        fs::remove_all(root_);
        SoundGenerator::generateAll(root_ / "wav", SoundGenerator::Format::Wav);
        SoundGenerator::generateAll(root_ / "ogg", SoundGenerator::Format::Ogg);
    }
    static void TearDownTestSuite() { fs::remove_all(root_); }

    static nlohmann::json Manifest(const char* sub) {
        return nlohmann::json::parse(std::ifstream(root_ / sub / SoundGenerator::kManifestName));
    }
    // The order is fixed: effects, slots, then the music. The clip comparison relies on it to pair
    // WAV and Ogg files by index.
    static std::vector<std::string> Files(const nlohmann::json& m) {
        std::vector<std::string> out;
        for (const auto& e : m["effects"]) out.push_back(e["file"]);
        for (const auto& s : m["slots"]) out.push_back(s["file"]);
        out.push_back(m["music"]["file"]);
        return out;
    }

    // Static because googletest builds a new fixture object for each test, while the generated
    // folders must outlast them all.
    static inline fs::path root_;
};

// Signal to noise of `decoded` against `reference`, in dB.
double SnrDb(const std::vector<std::int16_t>& reference, const std::vector<std::int16_t>& decoded) {
    // Sums squares over the length both clips share. Reference {100, -100} against decoded {90,
    // -110} gives signal 20000 and noise 200, a ratio of 100, so 20 dB. Doubles are needed: a
    // difference can reach 65535, whose square overflows a 32-bit int.
    double signal = 0, noise = 0;
    for (std::size_t i = 0; i < reference.size() && i < decoded.size(); ++i) {
        signal += double(reference[i]) * reference[i];
        const double d = double(reference[i]) - decoded[i];
        noise += d * d;
    }
    // Identical samples would divide by zero, so they get a fixed high score.
    if (noise == 0) return 200.0;
    return 10.0 * std::log10(signal / noise);
}

}  // namespace

TEST_F(OggSounds, EveryClipLoadsWithTheWavClipsFormatLengthAndSound) {
    const auto wavFiles = Files(Manifest("wav"));
    const auto oggFiles = Files(Manifest("ogg"));
    // Fatal, because the loop indexes both lists with one counter.
    ASSERT_EQ(wavFiles.size(), oggFiles.size());
    std::uintmax_t wavBytes = 0, oggBytes = 0;
    for (std::size_t i = 0; i < wavFiles.size(); ++i) {
        SCOPED_TRACE(oggFiles[i]);
        EXPECT_EQ(fs::path(oggFiles[i]).extension(), ".ogg");
        EXPECT_EQ(fs::path(oggFiles[i]).stem(), fs::path(wavFiles[i]).stem());
        std::string error;
        auto wav = AudioClip::LoadWavFile((root_ / "wav" / wavFiles[i]).string(), error);
        ASSERT_TRUE(wav) << error;
        // The same entry point is given the Ogg path, so it has to cope with both formats.
        auto ogg = AudioClip::LoadWavFile((root_ / "ogg" / oggFiles[i]).string(), error);
        ASSERT_TRUE(ogg) << error;
        EXPECT_EQ(ogg->name(), wav->name());
        EXPECT_EQ(ogg->channels(), wav->channels());
        EXPECT_EQ(ogg->frequency(), wav->frequency());
        EXPECT_EQ(ogg->frames(), wav->frames());
        // Silence (the "None" effect) has nothing to compare.
        bool silent = true;
        for (std::int16_t s : wav->samples()) silent &= s == 0;
        // With an all-zero reference, any decoding noise would give log10(0), minus infinity, and
        // fail the limit.
        if (!silent) {
            EXPECT_GT(SnrDb(wav->samples(), ogg->samples()), 12.0);
        }
        wavBytes += fs::file_size(root_ / "wav" / wavFiles[i]);
        oggBytes += fs::file_size(root_ / "ogg" / oggFiles[i]);
    }
    // The point of the format: the download is several times smaller.
    EXPECT_LT(oggBytes * 4, wavBytes) << oggBytes << " bytes of Ogg against " << wavBytes << " of WAV";
}

// Scenes name clips by their manifest name or by their file's stem ("slot_04_spare"); both
// reach the Ogg file when the folder holds the compressed sounds.
TEST_F(OggSounds, ClipsLoadByNameAndByFileStemFromAnOggFolder) {
    engine::AudioClipLibrary& library = engine::AudioClipLibrary::Get();
    ASSERT_TRUE(library.SetDirectory((root_ / "ogg").string()));
    const nlohmann::json m = Manifest("ogg");
    std::vector<std::string> names;
    for (const auto& e : m["effects"]) names.push_back(e["name"]);
    for (const auto& s : m["slots"]) names.push_back(s["name"]);
    // The music is looked up by its stem only; effects and slots are tried by both names.
    for (const std::string& f : Files(m)) names.push_back(fs::path(f).stem().string());
    for (const std::string& n : names) {
        std::string error;
        EXPECT_NE(library.Load(n, error), nullptr) << n << ": " << error;
    }
    // The library is shared by the whole process and root_ is deleted after the suite, so the
    // folder set above must not stay in use.
    library.SetDirectory("");
}

TEST_F(OggSounds, TwoRunsWriteIdenticalBytes) {
    // Ogg pages carry a stream serial number, so a random or clock-based one would make the two
    // runs differ.
    SoundGenerator::generateAll(root_ / "ogg2", SoundGenerator::Format::Ogg);
    for (const std::string& f : Files(Manifest("ogg"))) {
        std::ifstream a(root_ / "ogg" / f, std::ios::binary), b(root_ / "ogg2" / f, std::ios::binary);
        const std::string x((std::istreambuf_iterator<char>(a)), {}), y((std::istreambuf_iterator<char>(b)), {});
        // A file that fails to open reads as empty, so without the first check two missing files
        // would count as equal.
        EXPECT_TRUE(!x.empty() && x == y) << f;
    }
}

TEST(OggLoad, BrokenStreamsAreRefusedWithAReason) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Case> cases = {
        {"only the capture pattern", {'O', 'g', 'g', 'S'}},
        {"a page header and garbage", {'O', 'g', 'g', 'S', 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 9, 9, 9, 9, 9}},
    };
    // A real stream cut short in its headers.
    sfx::Channels tone{sfx::Buffer(4410)};
    for (std::size_t i = 0; i < tone[0].size(); ++i) tone[0][i] = 0.5 * std::sin(double(i) * 0.1);
    const fs::path file = fs::temp_directory_path() / ("sfxgen_ogg_cut_" + std::to_string(::getpid()) + ".ogg");
    sfx::OggWriter::write(file.string(), tone);
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> whole((std::istreambuf_iterator<char>(in)), {});
    fs::remove(file);
    // The first Ogg page of a Vorbis stream takes 58 bytes (27 of header, 1 of segment table, 30
    // of identification packet), so 60 bytes end just inside the second page.
    cases.push_back({"a stream cut in its headers", std::vector<std::uint8_t>(whole.begin(), whole.begin() + 60)});
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(AudioClip::ParseOgg(c.bytes, "broken", error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
    std::string error;
    // The uncut bytes must load, which shows that the cut caused the refusal and not the tone. The
    // exact 4410 frames also rule out padding left over from the encoder's blocks.
    auto clip = AudioClip::ParseOgg(whole, "tone", error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->frames(), 4410u);
}
