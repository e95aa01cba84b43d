// clipgen OUTDIR — draws every promotional clip of the cross-promotion button, frame by frame
// with the picture generator, and encodes each into OUTDIR/<name>.mp4 (MPEG-4 video).
#include <cstdio>
#include <filesystem>
#include <string>

#include "ClipEncoder.h"
#include "art/PromoFrames.h"

// Each clip is opened, drawn, encoded and closed before the next begins. The first failure ends
// the run with status 1 and leaves earlier clips in place.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    // The error is not checked here; if the directory is missing, opening the first clip fails and
    // reports it.
    std::filesystem::create_directories(dir, ec);
    using art::PromoFrames;
    for (int promo = 0; promo < PromoFrames::kCount; ++promo) {
        const std::string path = (dir / (PromoFrames::name(promo) + ".mp4")).string();
        // One encoder per clip: on an early return its destructor removes the unfinished .part
        // file.
        ClipEncoder encoder;
        std::string error;
        bool ok = encoder.Open(path, PromoFrames::kWidth, PromoFrames::kHeight, PromoFrames::kFps, error);
        // Testing ok first stops at the first failure, so error still describes it.
        for (int f = 0; ok && f < PromoFrames::kFrames; ++f) {
            art::Canvas c(PromoFrames::kWidth, PromoFrames::kHeight);
            PromoFrames::draw(c, promo, f, PromoFrames::kFrames);
            ok = encoder.AddFrame(c.toRgba8(), error);
        }
        if (ok) ok = encoder.Close(error);
        if (!ok) {
            std::fprintf(stderr, "clipgen: %s: %s\n", path.c_str(), error.c_str());
            return 1;
        }
    }
    std::printf("clipgen: %d clips -> %s\n", PromoFrames::kCount, dir.string().c_str());
    return 0;
}
