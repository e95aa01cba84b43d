/*
 * Turns the command line into one Options value, or into a single line saying what is wrong with
 * it. ParseOptions walks the arguments once from left to right, and each value goes through its
 * value lambda and then, if it is a number, through ParseNumber or ParseDouble and a range check.
 * Rules that tie several options together are tested only after the walk, so the order of options
 * on the command line does not matter to them. The first fault ends parsing with no result. Flags
 * such as --help are merely recorded here; acting on them is left to the caller.
 */
#include "Options.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace app {

namespace {

// Shorter frame steps would make the game's clock stand still in float arithmetic.
constexpr double kMinDt = 0.0001;

// Accepts the text only if the whole of it is one number that fits T. from_chars takes no leading
// blanks and no plus sign, and a minus sign only for signed types, so "-1" fails for the unsigned
// seed but parses for the signed frame count, where the caller's range check has to reject it.
template <class T> bool ParseNumber(const std::string& s, T& out) {
    const char* end = s.data() + s.size();
    auto r = std::from_chars(s.data(), end, out);
    // Both halves are needed: the error code catches text without digits and values too large for
    // T, while the pointer test catches leftovers, as in "12abc", where parsing stops after 12
    // without an error.
    return r.ec == std::errc() && r.ptr == end;
}

// Unlike ParseNumber this goes through stod, which reports failure by throwing and is looser about
// its input: leading blanks and exponents such as "1e-3" are accepted. `out` may already be
// overwritten when the result is false.
bool ParseDouble(const std::string& s, double& out) {
    if (s.empty()) return false;
    try {
        std::size_t used = 0;
        out = std::stod(s, &used);
        // stod also reads "inf" and "nan"; they are refused here because a NaN would slip through
        // the callers' range checks, every comparison with it being false.
        return used == s.size() && std::isfinite(out);
    } catch (...) {
        // Text without a number and values outside double's range both arrive here as exceptions,
        // and the caller sees them as an ordinary bad value.
        return false;
    }
}

}  // namespace

// One string literal joined from adjacent pieces, so the pointer stays valid for the whole run and
// must not be freed. The defaults quoted in it are plain text: a changed default in Options, or
// the 900 seconds set in ParseOptions, has to be changed here too.
const char* UsageText() {
    return "usage: stepback [options]\n"
           "  --headless            run without window, GL or audio device; needs --frames N\n"
           "  --scene NAME          start in scene NAME\n"
           "  --stage N             start the game scene on stage slot N (1 to the number of stages)\n"
           "  --data-dir DIR        keep progress and the log in DIR\n"
           "  --seed N              seed of the random generator (default 12345)\n"
           "  --dt SECONDS          fixed frame time, 0.0001 to 1 (default 1/60), of headless runs and\n"
           "                        of windowed runs with --fixed-dt or --input\n"
           "  --fixed-dt            step a windowed run by --dt instead of the real frame time\n"
           "  --frames N            run N frames, then quit\n"
           "  --input FILE          pointer script to play (JSON); a windowed run then steps by --dt\n"
           "  --dump FILE           write the game state at exit (JSON; never the store or the log)\n"
           "  --screenshot FILE     write the last frame as PNG\n"
           "  --validate            check every stage of the game scene and exit\n"
           "  --play-solutions      replay the shipped stage solutions headless (with --stage N: one)\n"
           "  --play-through        play one game headless from a fresh data directory, each stage\n"
           "                        by its shipped solution, on into the endless phase\n"
           "  --solve N             search plans for stage slot N headless and report them\n"
           "  --budget SECONDS      time the plan search may take (default 30); with --check the time\n"
           "                        after which an unfinished proof fails (default 900; a span\n"
           "                        beyond the clock's reach is no limit)\n"
           "  --threads N           solver worker processes (default 4)\n"
           "  --depth N             moves per plan the solver tries (default 6)\n"
           "  --write-plan FILE     write the solver's shortest plan as a pointer script\n"
           "  --tune FILE           with --solve: stretch the holds of FILE's moves until they clear\n"
           "  --check               with --solve: prove the shipped solution (clears, release\n"
           "                        windows, no plan of the proof's space with fewer rewinds clears)\n"
           "  --min-window FRAMES   release window --check requires, later moves unchanged (default 18)\n"
           "  --min-reaimed-window FRAMES  ... with the next walk re-aimed by one direction (default 24)\n"
           "  --presses N           presses per plan of the proof's space (default 2)\n"
           "  --turns N             turns within a press of the proof's space (default 0)\n"
           "  --hold-step FRAMES    frames between the releases the proof tries in plans of more than\n"
           "                        one press (default 12; one press is tried at every frame)\n"
           "  --waits F,F,...       waits (frames) the proof tries before a press (default none)\n"
           "  --expect-bypass       with --check: the stage is listed as cleared with fewer rewinds;\n"
           "                        passes only while the proof still finds such a clear\n"
           "  --expect-short-window with --check: the stage is listed with a short release window;\n"
           "                        passes only while one is still short\n"
           "  --fullscreen          start in full screen\n"
           "  --window-size WxH     the window's size (default 540x960); headless, the screen size\n"
           "  --timings             at exit, print where start-up time and memory went\n"
           "  --services FILE       services settings (accounts, endpoints) over the defaults\n"
           "  --events              print every app event as it is sent (also kept in the event log)\n"
           "  --no-ads              no advertising (placeholder ads are shown otherwise)\n"
           "  --help                show this text\n"
           "  --version             show the version\n";
}

bool StepsByFixedDt(const Options& options) {
    return options.headless || options.fixedDt || !options.inputFile.empty();
}

// When an option is repeated the last one wins, since each simply overwrites its field. `error` is
// written only on failure and is not cleared on success, so the returned optional is what tells
// the two apart.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error) {
    Options o;
    // Tells a budget typed by the user from the default of the same size: --check with --budget 30
    // keeps 30 seconds, while --check alone is raised to 900.
    bool budgetGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Fetches the argument after the current option and moves `i` onto it, so the loop does
        // not read the value as an option of its own. `a` still refers to the option's name
        // afterwards.
        auto value = [&](std::string& out) {
            // rfind with position 0 tests only the start of the string. A following "--name"
            // counts as a missing value, so "--scene --headless" is an error and not a scene
            // called "--headless". A single dash passes, which lets "-5" reach the number checks
            // and get their more exact message.
            if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
                error = "option " + a + " needs a value";
                return false;
            }
            if (args[i + 1].empty()) {
                // An empty name would quietly mean the default (the real data folder, the start scene).
                error = "option " + a + " needs a value, got \"\"";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        // Names are compared whole, so abbreviations and the "--name=value" form end up as unknown
        // options. Branches with a nested if keep their braces: without them the next else would
        // attach to the inner if and break the chain.
        if (a == "--headless") o.headless = true;
        else if (a == "--validate") o.validate = true;
        else if (a == "--play-solutions") o.playSolutions = true;
        else if (a == "--play-through") o.playThrough = true;
        else if (a == "--fullscreen") o.fullscreen = true;
        else if (a == "--check") o.solveCheck = true;
        else if (a == "--expect-bypass") o.expectBypass = true;
        else if (a == "--expect-short-window") o.expectShortWindow = true;
        else if (a == "--tune") { if (!value(o.solveTune)) return std::nullopt; }
        else if (a == "--write-plan") { if (!value(o.solvePlanOut)) return std::nullopt; }
        else if (a == "--timings") o.timings = true;
        else if (a == "--fixed-dt") o.fixedDt = true;
        else if (a == "--events") o.events = true;
        else if (a == "--no-ads") o.noAds = true;
        else if (a == "--help" || a == "-h") o.help = true;
        else if (a == "--version") o.version = true;
        else if (a == "--scene") { if (!value(o.scene)) return std::nullopt; }
        else if (a == "--services") { if (!value(o.servicesFile)) return std::nullopt; }
        else if (a == "--data-dir") { if (!value(o.dataDir)) return std::nullopt; }
        else if (a == "--input") { if (!value(o.inputFile)) return std::nullopt; }
        else if (a == "--dump") { if (!value(o.dumpFile)) return std::nullopt; }
        else if (a == "--screenshot") { if (!value(o.screenshotFile)) return std::nullopt; }
        else if (a == "--seed") {
            if (!value(v)) return std::nullopt;
            // The parsed number goes straight into `o`, even when a range check then refuses it;
            // that does no harm because `o` is dropped on every error return. The limits in these
            // messages are written out by hand and must follow the conditions beside them.
            if (!ParseNumber(v, o.seed)) { error = "--seed expects a whole number from 0 to 4294967295, got \"" + v + "\""; return std::nullopt; }
        } else if (a == "--frames") {
            if (!value(v)) return std::nullopt;
            // Zero is allowed. Since a negative count is refused, a negative `frames` after the
            // loop can only mean that the option was not given.
            if (!ParseNumber(v, o.frames) || o.frames < 0) { error = "--frames expects a whole number of 0 or more, got \"" + v + "\""; return std::nullopt; }
        } else if (a == "--stage") {
            if (!value(v)) return std::nullopt;
            if (!ParseNumber(v, o.stage) || o.stage < 1) { error = "--stage expects a stage slot of 1 or more, got \"" + v + "\""; return std::nullopt; }
        } else if (a == "--solve") {
            if (!value(v)) return std::nullopt;
            // Slots start at 1, which leaves 0 free to mean that no solve was asked for; the
            // checks after the loop rely on it.
            if (!ParseNumber(v, o.solve) || o.solve < 1) { error = "--solve expects a stage slot of 1 or more, got \"" + v + "\""; return std::nullopt; }
        } else if (a == "--threads") {
            if (!value(v)) return std::nullopt;
            if (!ParseNumber(v, o.solveThreads) || o.solveThreads < 1 || o.solveThreads > 64) { error = "--threads expects a whole number from 1 to 64, got \"" + v + "\""; return std::nullopt; }
        } else if (a == "--depth") {
            if (!value(v)) return std::nullopt;
            if (!ParseNumber(v, o.solveDepth) || o.solveDepth < 1 || o.solveDepth > 20) { error = "--depth expects a whole number from 1 to 20, got \"" + v + "\""; return std::nullopt; }
        } else if (a == "--min-window") {
            if (!value(v)) return std::nullopt;
            if (!ParseNumber(v, o.minWindow) || o.minWindow < 0) { error = "--min-window expects a whole number of frames, got \"" + v + "\""; return std::nullopt; }
        } else if (a == "--min-reaimed-window") {
            if (!value(v)) return std::nullopt;
            if (!ParseNumber(v, o.minReaimedWindow) || o.minReaimedWindow < 0) { error = "--min-reaimed-window expects a whole number of frames, got \"" + v + "\""; return std::nullopt; }
        } else if (a == "--presses") {
            if (!value(v)) return std::nullopt;
            if (!ParseNumber(v, o.provePresses) || o.provePresses < 1 || o.provePresses > 8) { error = "--presses expects a whole number from 1 to 8, got \"" + v + "\""; return std::nullopt; }
        } else if (a == "--turns") {
            if (!value(v)) return std::nullopt;
            if (!ParseNumber(v, o.proveTurns) || o.proveTurns < 0 || o.proveTurns > 3) { error = "--turns expects a whole number from 0 to 3, got \"" + v + "\""; return std::nullopt; }
        } else if (a == "--hold-step") {
            if (!value(v)) return std::nullopt;
            if (!ParseNumber(v, o.proveHoldStep) || o.proveHoldStep < 1 || o.proveHoldStep > 60) { error = "--hold-step expects a whole number of frames from 1 to 60, got \"" + v + "\""; return std::nullopt; }
        } else if (a == "--waits") {
            if (!value(v)) return std::nullopt;
            // A second --waits replaces the first list instead of adding to it.
            o.proveWaits.clear();
            // The bound is <= so that an empty piece after a trailing comma is still looked at and
            // refused. For "30,90" the pieces start at 0 and 3, then `at` becomes 6, past the
            // length of 5, and the loop ends; for "30," the second piece starts at 3 and is empty,
            // which is an error.
            for (std::size_t at = 0; at <= v.size();) {
                // Without another comma find returns npos, and min turns that into the end of the
                // text, so the last piece needs no separate case.
                const std::size_t comma = std::min(v.find(',', at), v.size());
                int w = 0;
                if (!ParseNumber(v.substr(at, comma - at), w) || w < 1 || w > 3600) { error = "--waits expects frames from 1 to 3600 separated by commas, got \"" + v + "\""; return std::nullopt; }
                o.proveWaits.push_back(w);
                at = comma + 1;
            }
        } else if (a == "--budget") {
            if (!value(v)) return std::nullopt;
            budgetGiven = true;
            if (!ParseDouble(v, o.solveBudget) || o.solveBudget <= 0.0) { error = "--budget expects seconds above 0, got \"" + v + "\""; return std::nullopt; }
        } else if (a == "--window-size") {
            if (!value(v)) return std::nullopt;
            const std::size_t x = v.find('x');
            // The split is at the first x: "540x960" gives 540 and 960, while in "540x960x2" the
            // second part is "960x2" and fails as a number. Both sizes are at least 1 once
            // accepted, so a width above 0 is enough for CreatePlatform to know that a size was
            // given.
            if (x == std::string::npos || !ParseNumber(v.substr(0, x), o.windowWidth) ||
                !ParseNumber(v.substr(x + 1), o.windowHeight) || o.windowWidth < 1 || o.windowHeight < 1 ||
                o.windowWidth > 16384 || o.windowHeight > 16384) {
                error = "--window-size expects WIDTHxHEIGHT in pixels, 1 to 16384 each, got \"" + v + "\"";
                return std::nullopt;
            }
        } else if (a == "--dt") {
            if (!value(v)) return std::nullopt;
            // The lower limit itself is accepted. The message repeats kMinDt as text and has to
            // change with it.
            if (!ParseDouble(v, o.dt) || o.dt < kMinDt || o.dt > 1.0) { error = "--dt expects seconds from 0.0001 to 1, got \"" + v + "\""; return std::nullopt; }
        } else {
            error = "unknown option \"" + a + "\" (see --help)";
            return std::nullopt;
        }
    }
    // Runs before the --expect checks, so --check without --solve is reported as the missing
    // --solve, whatever else was given.
    if ((o.solveCheck || !o.solvePlanOut.empty() || !o.solveTune.empty()) && o.solve == 0) {
        error = "--check, --tune and --write-plan need --solve N";
        return std::nullopt;
    }
    // A proof is never cut short by the plan search's default budget: its own limit is generous.
    if (o.solveCheck && !budgetGiven) o.solveBudget = 900.0;
    if ((o.expectBypass || o.expectShortWindow) && !o.solveCheck) {
        error = "--expect-bypass and --expect-short-window need --check";
        return std::nullopt;
    }
    // Validation, the two replay modes and the solver are exempt from the frame count; a plain
    // headless run has no window to close.
    if (o.headless && o.frames < 0 && !o.validate && !o.playSolutions && !o.playThrough && o.solve == 0) {
        error = "--headless needs --frames N (no window, so nothing else would end the run)";
        return std::nullopt;
    }
    if (!o.screenshotFile.empty() && o.frames < 0) {
        error = "--screenshot needs --frames N (the screenshot is of frame N)";
        return std::nullopt;
    }
    return o;
}

}  // namespace app
