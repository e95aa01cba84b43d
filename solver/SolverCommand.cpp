/*
 * Runs one of three jobs on a stage and turns its outcome into an exit code: tune a given plan,
 * check the shipped solution, or search for a new plan. RunSolver prepares the process first,
 * because the forked tries inherit its settings, and then hands control to one job. Tuning and
 * searching end alike: the plan is centred in its release windows, replayed for its events and
 * written. Checking gathers failures from the replays, the windows and the proof before it
 * answers.
 */
#include "SolverCommand.h"

#include <malloc.h>
#include <sys/prctl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "HeadlessStage.h"
#include "PlanSearch.h"
#include "Proof.h"
#include "ReleaseWindows.h"
#include "Services.h"
#include "StageSolutions.h"
#include "engine/platform/Paths.h"
#include "engine/scene/JsonFile.h"

namespace solver {

namespace {

// Compares resolved paths, not text, so a relative path, a ".." or a symbolic link that leads to
// the same file is recognised. The weak form is needed because the target of a first write does
// not exist yet.
bool SameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    const auto ca = std::filesystem::weakly_canonical(std::filesystem::absolute(a, ec), ec);
    const auto cb = std::filesystem::weakly_canonical(std::filesystem::absolute(b, ec), ec);
    return !ec && ca == cb;
}

// The files the game keeps open in its data folder: never a target of the plan.
std::vector<std::string> OwnFiles(const app::Options& options) {
    const std::string dir = options.dataDir.empty() ? engine::platform::DefaultDataDir() : options.dataDir;
    // The three companions carry the suffixes SQLite gives the files beside a database;
    // overwriting one could damage the store as much as overwriting prefs.db itself.
    const std::string store = engine::platform::JoinPath(dir, "prefs.db");
    return {store, store + "-journal", store + "-wal", store + "-shm", engine::platform::JoinPath(dir, "stepback.log")};
}

// Puts the plan and its events under the two keys that Check reads back. Each event gets its own
// line, with a comma after all but the last, so the text stays valid JSON with no events too.
std::string ScriptText(const Plan& plan, const Json& events) {
    std::string text = "{\n  \"plan\": " + PlanToJson(plan).dump() + ",\n  \"events\": [\n";
    for (std::size_t i = 0; i < events.size(); ++i)
        text += "    " + events[i].dump() + (i + 1 < events.size() ? ",\n" : "\n");
    return text + "  ]\n}\n";
}

void PrintWindows(const std::vector<ReleaseWindow>& windows, const Plan& plan) {
    for (const ReleaseWindow& w : windows)
        std::printf("  rewind of move %d (hold %d): release window %d frames unchanged (%d earlier, %d later), "
                    "%d re-aimed by one direction (%d earlier, %d later)\n",
                    w.move + 1, plan[std::size_t(w.move)].hold, w.unchanged.width(), w.unchanged.earlier,
                    w.unchanged.later, w.reaimed.width(), w.reaimed.earlier, w.reaimed.later);
}

// Moves each rewind's release to the middle of its window, so the shipped plan forgives the
// most either way.
Plan Centred(HeadlessStage& stage, Plan plan, int workers, std::uint64_t* plays) {
    // Moving one release can change the windows of the others, so the second pass measures again
    // from the plan the first one left.
    for (int pass = 0; pass < 2; ++pass) {
        PlanPlay play = PlayInChild(stage, plan);
        if (!play.cleared) break;
        bool moved = false;
        for (const ReleaseWindow& w : WindowsOf(stage, plan, play, 60, workers, plays)) {
            // With 2 frames earlier and 8 later the shift is (8 - 2) / 2 = 3, which leaves 5
            // either way; with 3 and 4 the division gives 0 and the release stays.
            const int shift = (w.unchanged.later - w.unchanged.earlier) / 2;
            if (shift == 0) continue;
            Plan trial = plan;
            trial[std::size_t(w.move)].hold += shift;
            // The windows were measured on the plan as the pass began, but trial already holds the
            // shifts accepted since, so each shift needs its own replay. One that fails is dropped
            // and the others are still tried.
            if (PlayInChild(stage, trial).cleared) { plan = trial; moved = true; }
        }
        if (!moved) break;
    }
    return plan;
}

// The plan is written whether or not it clears, and the return value speaks only of the writing;
// the printed line tells the rest.
int WritePlan(const Plan& plan, const PlanPlay& play, const app::Options& options) {
    std::string error;
    if (!WriteFileSafely(options.solvePlanOut, ScriptText(plan, play.events), OwnFiles(options), error)) {
        std::printf("  FAIL: the plan was not written: %s\n", error.c_str());
        return 1;
    }
    std::printf("  wrote %s: %s (%s)\n", options.solvePlanOut.c_str(), PlanText(plan).c_str(),
                play.cleared ? "clears" : "DOES NOT CLEAR");
    return 0;
}

// The events of a plan and the shipped events take the same route: the same presses and pushes
// on the same frames. The taps that close a card or a board before play may land elsewhere on
// the same button; the last release may differ (a goal reached a little sooner ends the walk).
// The index of the first event that differs, or the size when none does.
std::size_t RouteDifference(const Json& mine, const Json& shipped) {
    // Strict comparison starts at the event before the first move, taken as the press of that
    // walk. With the first move at index 5, events 0 to 3 need only the same frame and type, while
    // 4 onward must be equal. With no move at all, it stays at mine.size() and nothing is compared
    // strictly.
    std::size_t firstPush = mine.size();
    for (std::size_t i = 0; i < mine.size(); ++i)
        if (mine[i]["type"] == "move") { firstPush = i == 0 ? 0 : i - 1; break; }
    const std::size_t n = std::min(mine.size(), shipped.size());
    for (std::size_t i = 0; i < n; ++i) {
        const Json& a = mine[i];
        const Json& b = shipped[i];
        // The two defaults differ so that a pair of events that both lack a frame does not pass as
        // equal.
        if (!b.is_object() || a.value("frame", -1LL) != b.value("frame", -2LL) || a["type"] != b.value("type", Json())) {
            // Only when both lists end here may the frame differ, and the type must still agree.
            if (i + 1 == mine.size() && i + 1 == shipped.size() && a["type"] == b.value("type", Json())) return mine.size();
            return i;
        }
        if (i >= firstPush && i + 1 < mine.size() && a != b) return i;
    }
    // When one list merely ends sooner, this is the shorter length. For 10 events of mine against
    // 12 shipped it is 10, the same value as a full match, so the caller has to compare the sizes
    // as well.
    return mine.size() == shipped.size() ? mine.size() : n;
}

// The spaces --check proves: one press at frame resolution, then (with --presses above 1) plans of
// more presses with releases every --hold-step frames.
std::vector<ProofSpace> SpacesOf(const app::Options& o, int rewinds) {
    ProofSpace fine;
    fine.presses = 1;
    fine.turns = o.proveTurns;
    fine.rewinds = rewinds;
    fine.waits = o.proveWaits;
    // The one-press space comes first: Check stops at the first clear, so it enters the larger
    // space only when this one holds none.
    std::vector<ProofSpace> spaces{fine};
    if (o.provePresses > 1) {
        ProofSpace more = fine;
        more.presses = o.provePresses;
        more.holdStep = o.proveHoldStep;
        // Twice the hold step, but at least 2: a hold step of 3 gives 6, a hold step of 1 gives 2.
        more.rewindStep = std::max(2, o.proveHoldStep * 2);
        spaces.push_back(more);
    }
    return spaces;
}

// Returns early only when the file, its plan or the stage cannot be loaded, since nothing after
// that could run. Other failures are counted, so one run reports them together, and a single one
// makes the result 1.
int Check(const app::Options& options, const app::Paths& paths, int slot) {
    const auto start = Clock::now();
    const std::string path = app::SolutionPath(paths, slot);
    Json file;
    std::string error;
    if (!engine::JsonFile::Read(path, file, error)) { std::printf("  FAIL: %s\n", error.c_str()); return 1; }
    Plan plan;
    if (!file.is_object() || !file.contains("plan") || !PlanFromJson(file["plan"], plan, error)) {
        std::printf("  FAIL: %s: %s\n", path.c_str(), error.empty() ? "no \"plan\" beside the events" : error.c_str());
        return 1;
    }
    int failures = 0;
    // The script and the plan are played separately, since one could clear while the other does
    // not; the comparison of events further down ties them together.
    app::StageRun replay = app::PlayStageSolution(slot, options, paths);
    if (!replay.error.empty() || !replay.cleared) {
        std::printf("  FAIL: the shipped script does not clear the stage%s%s\n", replay.error.empty() ? "" : ": ",
                    replay.error.c_str());
        ++failures;
    } else {
        std::printf("  the shipped script clears in %llu frames with %d rewind%s\n", (unsigned long long)replay.frames,
                    replay.rewinds, replay.rewinds == 1 ? "" : "s");
    }
    auto stage = OpenStage(slot, options, paths, error);
    if (!stage) { std::printf("  FAIL: %s\n", error.c_str()); return 1; }
    PlanPlay play = PlayInChild(*stage, plan);
    std::printf("  shipped plan: %s\n", PlanText(plan).c_str());
    if (!play.cleared) {
        std::printf("  FAIL: the shipped plan does not clear the stage\n");
        ++failures;
    } else if (const Json& shipped = file.contains("events") && file["events"].is_array() ? file["events"] : Json::array();
               RouteDifference(play.events, shipped) < play.events.size() || shipped.size() != play.events.size()) {
        const std::size_t i = RouteDifference(play.events, shipped);
        std::printf("  FAIL: the shipped events are not the events of the shipped plan (rewrite them with --check "
                    "--write-plan FILE): event %zu is %s, the plan gives %s\n",
                    i, i < shipped.size() ? shipped[i].dump().c_str() : "missing",
                    i < play.events.size() ? play.events[i].dump().c_str() : "nothing");
        ++failures;
    }
    if (play.cleared && !options.solvePlanOut.empty()) {
        // --check --write-plan FILE: the shipped plan as it is, with the events it makes now.
        std::string werr;
        if (!WriteFileSafely(options.solvePlanOut, ScriptText(plan, play.events), OwnFiles(options), werr)) {
            std::printf("  FAIL: the plan's events were not written: %s\n", werr.c_str());
            ++failures;
        } else {
            std::printf("  wrote the plan's events to %s\n", options.solvePlanOut.c_str());
        }
    }
    if (play.cleared && play.rewinds == 0) {
        std::printf("  FAIL: the shipped plan uses no rewind\n");
        ++failures;
    }
    std::uint64_t plays = 0;
    // Each side is measured 4 frames past the larger minimum, so a window lying wholly on one side
    // can still pass: minimums of 6 and 8 give a reach of 12.
    const int reach = std::max(options.minWindow, options.minReaimedWindow) + 4;
    std::vector<ReleaseWindow> windows = WindowsOf(*stage, plan, play, reach, options.solveThreads, &plays);
    PrintWindows(windows, plan);
    int shortWindows = 0;
    int smallestUnchanged = reach * 2, smallestReaimed = reach * 2;
    for (const ReleaseWindow& w : windows) {
        smallestUnchanged = std::min(smallestUnchanged, w.unchanged.width());
        smallestReaimed = std::min(smallestReaimed, w.reaimed.width());
        if (w.unchanged.width() < options.minWindow || w.reaimed.width() < options.minReaimedWindow) ++shortWindows;
    }
    if (!windows.empty())
        std::printf("  smallest release window: %d frames unchanged (at least %d), %d re-aimed (at least %d)\n",
                    smallestUnchanged, options.minWindow, smallestReaimed, options.minReaimedWindow);
    // The list of short windows has to hold both ways: a listed stage whose windows are all wide
    // enough fails, so an outdated entry shows up. A listed stage passes however many of its
    // windows are short.
    if (options.expectShortWindow) {
        if (shortWindows == 0) {
            std::printf("  FAIL: every release window is wide enough now: take stage %d off the list of short "
                        "windows\n", slot);
            ++failures;
        } else {
            std::printf("  known short window (%d rewind%s below the figures), as listed\n", shortWindows,
                        shortWindows == 1 ? "" : "s");
        }
    } else if (shortWindows > 0) {
        std::printf("  FAIL: %d rewind%s released over too few frames\n", shortWindows, shortWindows == 1 ? " is" : "s are");
        ++failures;
    }

    // The fewest rewinds: no plan of the space with one rewind fewer than the shipped plan clears.
    const int fewer = std::max(0, play.rewinds - 1);
    std::uint64_t states = 0;
    double proofSeconds = 0;
    bool cleared = false, finished = true;
    for (const ProofSpace& space : SpacesOf(options, fewer)) {
        std::printf("  proof space: %s\n", space.Text().c_str());
        // The budget covers all spaces together: of 60 s, a first space that took 45 leaves 15 for
        // the second. Once it is spent, 0.001 is passed instead of 0, because Prove takes 0 as no
        // limit.
        const double left = options.solveBudget - proofSeconds;
        ProofResult proof = Prove(*stage, space, options.solveThreads, left > 0 ? left : 0.001, false);
        states += proof.states;
        proofSeconds += proof.seconds;
        std::printf("    explored %llu states (%llu tries, %llu frames) in %.1f s, %.0f tries per second%s\n",
                    (unsigned long long)proof.states, (unsigned long long)proof.tries, (unsigned long long)proof.frames,
                    proof.seconds, proof.seconds > 0 ? double(proof.tries) / proof.seconds : 0.0,
                    proof.timed ? "; the stage moves on its own, so time is part of every state" : "");
        // An unfinished search proves nothing about fewer rewinds, so finished turns false to keep
        // the conclusion after the loop from being drawn.
        if (!proof.complete) {
            std::printf("  FAIL: the proof did not finish: %s\n", proof.unfinished.c_str());
            finished = false;
            ++failures;
            break;
        }
        if (!proof.found) continue;
        // The search merges states, so its plan is replayed on its own before it counts as a
        // bypass. Being listed excuses only a bypass whose replay clears.
        PlanPlay bypass = PlayInChild(*stage, proof.plan);
        std::printf("  cleared with %d rewind%s (the shipped plan uses %d): %s%s\n", bypass.rewinds,
                    bypass.rewinds == 1 ? "" : "s", play.rewinds, PlanText(proof.plan).c_str(),
                    bypass.cleared ? "" : " (BUT ITS REPLAY DOES NOT CLEAR)");
        if (!bypass.cleared) {
            std::printf("  FAIL: the proof's plan does not clear when replayed\n");
            ++failures;
        } else if (options.expectBypass) {
            std::printf("  known bypass, as listed\n");
        } else {
            std::printf("  FAIL: cleared with fewer rewinds than the shipped plan\n");
            ++failures;
        }
        // Set even when the replay failed, so that the code after the loop cannot call the rewinds
        // proven fewest.
        cleared = true;
        break;
    }
    // True only when every space was exhausted without a clear. For a listed bypass that is a
    // failure, because the entry no longer holds.
    if (finished && !cleared) {
        if (options.expectBypass) {
            std::printf("  FAIL: no plan with fewer rewinds clears now: take stage %d off the list of known bypasses\n",
                        slot);
            ++failures;
        } else {
            std::printf("  no plan with %d rewind%s clears: %d rewind%s proven fewest within these spaces\n", fewer,
                        fewer == 1 ? "" : "s", play.rewinds, play.rewinds == 1 ? "" : "s");
        }
    }
    std::printf("  proof: %llu states in %.1f s\n", (unsigned long long)states, proofSeconds);
    const double secs = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("  %s in %.1f s\n", failures ? "FAILED" : "proved", secs);
    return failures ? 1 : 0;
}

int Tune(const app::Options& options, const app::Paths& paths, int slot) {
    Json script;
    std::string error;
    if (!engine::JsonFile::Read(options.solveTune, script, error)) {
        std::printf("  FAIL: %s\n", error.c_str());
        return 1;
    }
    Plan seed;
    // The seed may be a file with a plan, such as ScriptText produces, or a bare script whose
    // moves have to be recovered first.
    const bool ok = script.is_object() && script.contains("plan") ? PlanFromJson(script["plan"], seed, error)
                                                                   : MovesOfScript(script, seed, error);
    if (!ok) { std::printf("  FAIL: %s: %s\n", options.solveTune.c_str(), error.c_str()); return 1; }
    if (seed.empty()) { std::printf("  FAIL: %s holds no moves to tune\n", options.solveTune.c_str()); return 1; }
    std::printf("  seed plan: %s\n", PlanText(seed).c_str());
    auto stage = OpenStage(slot, options, paths, error);
    if (!stage) { std::printf("  FAIL: %s\n", error.c_str()); return 1; }
    Plan best;
    std::uint64_t plays = 0;
    if (!TunePlan(*stage, seed, options.solveThreads, best, plays)) {
        std::printf("  no stretch of the seed clears\n");
        return 1;
    }
    std::printf("  tuned: %s\n", PlanText(best).c_str());
    if (options.solvePlanOut.empty()) return 0;
    Plan plan = Centred(*stage, best, options.solveThreads, &plays);
    // Centring may have changed the holds, so the events come from a fresh play of the final plan;
    // earlier ones could carry the old release frames.
    return WritePlan(plan, PlayInChild(*stage, plan), options);
}

// A rewind-free clear is reported but does not affect the result, which is 1 when no clearing plan
// is found or the write fails.
int Search(const app::Options& options, const app::Paths& paths, int slot) {
    const auto start = Clock::now();
    std::string error;
    auto stage = OpenStage(slot, options, paths, error);
    if (!stage) { std::printf("  FAIL: %s\n", error.c_str()); return 1; }
    // Half the budget for the rewind-free plans, the rest for all plans.
    SearchResult bypass = SearchPlans(*stage, CoarseMoves(false), options.solveDepth, options.solveThreads,
                                      After(start, options.solveBudget * 0.5), false, "rewind-free");
    // Both deadlines count from start, so time the first search leaves unused goes to this one.
    // With a budget of 60 s the first may run until 30; if it exhausts its plans at 5, this one
    // has 55.
    SearchResult clear = SearchPlans(*stage, CoarseMoves(true), options.solveDepth, options.solveThreads,
                                     After(start, options.solveBudget), false, "all plans");
    std::uint64_t plays = bypass.plays + clear.plays;
    if (bypass.found) std::printf("  BYPASS (clears without a rewind): %s\n", PlanText(bypass.plan).c_str());
    else std::printf("  no rewind-free clear found%s\n", bypass.exhausted ? " (every such plan explored)" : "");
    if (!clear.found) {
        std::printf("  no clearing plan found within the budget\n");
    } else {
        std::printf("  shortest clear: %zu moves, %d rewind%s, %llu frames: %s\n", clear.plan.size(), clear.rewinds,
                    clear.rewinds == 1 ? "" : "s", (unsigned long long)clear.frames, PlanText(clear.plan).c_str());
        // This runs after the searches and has no deadline, so the command can outlast its budget.
        // Its replays are added to plays, which is why the total is printed afterwards.
        PrintWindows(WindowsOf(*stage, clear.plan, PlayInChild(*stage, clear.plan), 40, options.solveThreads, &plays),
                     clear.plan);
    }
    const double secs = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("  %llu plays, %llu states, %.1f s, %.0f plays per second\n", (unsigned long long)plays,
                (unsigned long long)(bypass.states + clear.states), secs, secs > 0 ? double(plays) / secs : 0.0);
    if (!clear.found) return 1;
    if (options.solvePlanOut.empty()) return 0;
    Plan plan = Centred(*stage, clear.plan, options.solveThreads, &plays);
    return WritePlan(plan, PlayInChild(*stage, plan), options);
}

}  // namespace

// The text goes to a temporary file that is renamed over the target only once it is complete, so a
// failure on the way leaves the old file as it was. Every false return sets error.
bool WriteFileSafely(const std::string& path, const std::string& text, const std::vector<std::string>& ownFiles,
                     std::string& error) {
    for (const std::string& own : ownFiles)
        if (SameFile(path, own)) { error = "refusing to write " + path + ": it is the game's own " + own; return false; }
    struct stat st {};
    // A target that does not exist yet makes stat fail and is let through. A device or a pipe is
    // refused, since the rename would put a plain file in its place.
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        error = "refusing to write " + path + ": it is not a regular file";
        return false;
    }
    const std::filesystem::path target(path);
    const std::string dir = target.has_parent_path() ? target.parent_path().string() : ".";
    // The temporary file shares the target's directory because rename works only within one file
    // system. For out/plan.json the template is out/.plan.json.XXXXXX, and mkstemp writes the name
    // it chose back into temp.
    std::string temp = (std::filesystem::path(dir) / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) { error = "cannot write in " + dir + ": " + std::strerror(errno); return false; }
    bool ok = true;
    for (std::size_t done = 0; ok && done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        // A write may take only part of the text, so the loop goes on from done. An interrupted
        // call is repeated, and a return of 0 is reported as a full disk, where repeating it could
        // loop forever.
        if (n <= 0) { if (n < 0 && errno == EINTR) continue; ok = false; error = std::strerror(n < 0 ? errno : ENOSPC); }
        else done += std::size_t(n);
    }
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // an incomplete file.
    if (ok && ::fsync(fd) != 0) { ok = false; error = std::strerror(errno); }
    // Closing happens after a failed write too, so the descriptor is not leaked, but its error is
    // kept only when there was none before.
    if (::close(fd) != 0 && ok) { ok = false; error = std::strerror(errno); }
    // mkstemp creates the file for its owner alone; this lets others read the result.
    if (ok) ::chmod(temp.c_str(), 0644);
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) { ok = false; error = std::strerror(errno); }
    if (!ok) {
        ::unlink(temp.c_str());
        error = "cannot write " + path + ": " + error;
    }
    return ok;
}

// The settings below have to come before a job opens its stage, since that is the process the
// tries are forked from. A refused target returns 2, apart from the 0 or 1 of the jobs. When
// several jobs are asked for, tuning goes before checking, and searching is what remains.
int RunSolver(const app::Options& options, const app::Paths& paths) {
    // Every try is a copy-on-write fork of a loaded stage; with huge pages a single write copies
    // two megabytes, which would cost more than the try itself.
    ::prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0);
    // Memory freed by a try stays with the process: given back and taken again, every page of it
    // would be faulted in afresh in every forked try.
    ::mallopt(M_MMAP_THRESHOLD, 256 << 20);
    ::mallopt(M_TRIM_THRESHOLD, 1 << 30);
    ::mallopt(M_TOP_PAD, 16 << 20);
    // No services: the stage plays the same without them, a forked try neither logs nor posts,
    // and libcurl is never initialised.
    app::ConfigureNoServices();
    const int slot = options.solve;
    std::printf("stage %d: solver, %d workers%s\n", slot, options.solveThreads,
                options.solveCheck ? "" : (", budget " + std::to_string(int(options.solveBudget)) + " s, plans of up to " +
                                           std::to_string(options.solveDepth) + " moves").c_str());
    if (!options.solvePlanOut.empty()) {
        // Said before any work: a target the plan may never be written to.
        for (const std::string& own : OwnFiles(options))
            if (SameFile(options.solvePlanOut, own)) {
                std::printf("  FAIL: refusing to write %s: it is the game's own %s\n", options.solvePlanOut.c_str(),
                            own.c_str());
                return 2;
            }
    }
    if (!options.solveTune.empty()) return Tune(options, paths, slot);
    if (options.solveCheck) return Check(options, paths, slot);
    return Search(options, paths, slot);
}

}  // namespace solver
