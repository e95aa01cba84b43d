// sfxgen OUTDIR — synthesises every sound clip of the game, plus manifest.json, into OUTDIR.
#include <chrono>
#include <cstdio>
#include <exception>

#include "sfx/SoundGenerator.h"

// Leaves all rendering and writing to generateAll and sums the sizes it returns for the report.
// The exit status is 0 on success, 2 for a wrong argument count and 1 when a std::exception is
// caught.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
        return 2;
    }
    try {
        // A steady clock keeps system time changes out of the measured duration.
        const auto start = std::chrono::steady_clock::now();
        const auto written = sfx::SoundGenerator::generateAll(argv[1]);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        std::uintmax_t bytes = 0;
        for (const auto& w : written) bytes += w.bytes;
        std::printf("sfxgen: %zu files, %.1f KiB, %.0f ms -> %s\n", written.size(), bytes / 1024.0, ms,
                    argv[1]);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sfxgen: %s\n", e.what());
        return 1;
    }
}
