// artgen OUTDIR — draws every 2D picture of the game, plus manifest.json, into OUTDIR.
//
// Everything is drawn from distance-field shapes (art/Shape.h) with one-pixel anti-aliased
// edges; the lettering is our own rounded stroke font (art/StrokeFont.h). The output is the same
// bytes on every run.
//
// Palette (art/Palette.h):
//   Interface   cream #FFF8EC faces of buttons and panels, creamShade #EEDFC4 their lower half,
//               ink #2A3350 outlines and lettering rims, slate #4E5A74 icons on light faces,
//               shadow #1A1F33 at 35 %.
//   Rewind      teal #2EC4B6 with tealLight #8AF3E6 and tealDark #168A86: switches that are on,
//               the retry arrow, the clock, the "BACK" of the title, the alter ego.
//   Highlights  gold #FFC23D, goldLight #FFE48F, goldDark #D98A06: skip, badges, sparkles, the
//               "STEP" of the title.
//   Failure     coral #FF6B6B / coralDark #C9434F (close button, fail title), plum #4B2E58 /
//               plumDark #311C3D (fail panel).
//   Off         offGrey #D4CEC4 / offGreyDark #9A9389 for switches that are off.
//   Character   body #FDF7EA, eyes #211B2E, blush #FF9E9E; portal violet #8C59F2.
// Chapter looks: 0 meadow at dawn (peach-to-blue sky, greens), 1 desert at sunset (gold to
// violet sky, sand and mesas), 2 forest at night (navy sky, moon, pines, fireflies),
// 3 frozen crystal valley (pale cyan sky, aurora, snow, ice crystals).
#include <chrono>
#include <cstdio>
#include <exception>

#include "art/ArtGenerator.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
        return 2;
    }
    try {
        const auto start = std::chrono::steady_clock::now();
        const auto written = art::ArtGenerator::generateAll(argv[1]);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        std::uintmax_t bytes = 0;
        for (const auto& w : written) bytes += w.bytes;
        std::printf("artgen: %zu files, %.1f KiB, %.0f ms -> %s\n", written.size(), bytes / 1024.0, ms, argv[1]);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "artgen: %s\n", e.what());
        return 1;
    }
}
