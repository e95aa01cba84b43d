// sfxgen [--ogg] OUTDIR — synthesises every sound clip of the game, plus manifest.json, into
// OUTDIR: as WAV, or with --ogg as Ogg Vorbis (the web build's download).
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>

#include "sfx/SoundGenerator.h"

int main(int argc, char** argv) {
    const bool ogg = argc == 3 && std::strcmp(argv[1], "--ogg") == 0;
    if (argc != 2 && !ogg) {
        std::fprintf(stderr, "usage: %s [--ogg] OUTDIR\n", argv[0]);
        return 2;
    }
    const char* outDir = argv[argc - 1];
    try {
        const auto start = std::chrono::steady_clock::now();
        const auto written = sfx::SoundGenerator::generateAll(
            outDir, ogg ? sfx::SoundGenerator::Format::Ogg : sfx::SoundGenerator::Format::Wav);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        std::uintmax_t bytes = 0;
        for (const auto& w : written) bytes += w.bytes;
        std::printf("sfxgen: %zu files, %.1f KiB, %.0f ms -> %s\n", written.size(), bytes / 1024.0, ms,
                    outDir);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sfxgen: %s\n", e.what());
        return 1;
    }
}
