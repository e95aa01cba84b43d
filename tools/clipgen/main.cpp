// clipgen [--help] [--webm] OUTDIR — draws every promotional clip of the cross-promotion button, frame
// by frame with the picture generator, and encodes each into OUTDIR/<name>.mp4 (MPEG-4 video), or
// with --webm into OUTDIR/<name>.webm (VP8) for the web page.
#include <cstdio>
#include <filesystem>
#include <string>

#include "ClipEncoder.h"
#include "art/PromoFrames.h"

namespace {

const char* kUsage =
    "usage: clipgen [--webm] OUTDIR\n"
    "Draws every promotional clip of the cross-promotion button and writes each as\n"
    "OUTDIR/<name>.mp4 (MPEG-4 video), creating OUTDIR if needed.\n"
    "  --webm       OUTDIR/<name>.webm (VP8 in WebM) instead, the copies browsers play\n"
    "  -h, --help   this text\n"
    "  --           ends the options (for an OUTDIR that starts with '-')\n";

}  // namespace

// Reads the options, then draws and encodes the clips one after another. Exit status is 0 on
// success or for the help text, 1 when a clip fails and 2 for a wrong command line.
int main(int argc, char** argv) {
    std::string outDir;
    bool optionsDone = false;
    bool webm = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Help ends the run as soon as it is reached, so later arguments are not checked.
        if (!optionsDone && (arg == "-h" || arg == "--help")) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (!optionsDone && arg == "--webm") {
            webm = true;
        } else if (!optionsDone && arg == "--") {
            // From here on even "--webm" is taken as the folder name.
            optionsDone = true;
        } else if (!optionsDone && arg.size() > 1 && arg[0] == '-') {
            // A lone "-" is too short to count as an option and passes as a folder name.
            std::fprintf(stderr, "clipgen: unknown option %s\n%s", arg.c_str(), kUsage);
            return 2;
        } else if (outDir.empty() && !arg.empty()) {
            outDir = arg;
        } else {
            // Reached by a second folder and also by an empty argument.
            std::fprintf(stderr, "clipgen: expected one OUTDIR\n%s", kUsage);
            return 2;
        }
    }
    if (outDir.empty()) {
        std::fprintf(stderr, "clipgen: expected one OUTDIR\n%s", kUsage);
        return 2;
    }
    const std::filesystem::path dir = outDir;
    std::error_code ec;
    // The result is not examined here: if the folder is missing, Open fails to create its file and
    // reports that with the path.
    std::filesystem::create_directories(dir, ec);
    using art::PromoFrames;
    for (int promo = 0; promo < PromoFrames::kCount; ++promo) {
        const std::string path = (dir / (PromoFrames::name(promo) + (webm ? ".webm" : ".mp4"))).string();
        // One encoder per clip, scoped to the loop body: returning on an error destroys it, which
        // removes the unfinished part file, while clips completed earlier stay in place.
        ClipEncoder encoder;
        std::string error;
        bool ok = encoder.Open(path, PromoFrames::kWidth, PromoFrames::kHeight, PromoFrames::kFps, error,
                               webm ? ClipEncoder::Format::WebM : ClipEncoder::Format::Mpeg4);
        // The first failure stops the drawing and leaves its message in error for the report
        // below.
        for (int f = 0; ok && f < PromoFrames::kFrames; ++f) {
            art::Canvas c(PromoFrames::kWidth, PromoFrames::kHeight);
            PromoFrames::draw(c, promo, f, PromoFrames::kFrames);
            ok = encoder.AddFrame(c.toRgba8(), error);
        }
        // Skipped after a failure, so an incomplete clip is never moved to its final name.
        if (ok) ok = encoder.Close(error);
        if (!ok) {
            std::fprintf(stderr, "clipgen: %s: %s\n", path.c_str(), error.c_str());
            return 1;
        }
    }
    std::printf("clipgen: %d clips -> %s\n", PromoFrames::kCount, dir.string().c_str());
    return 0;
}
