// One try of the stage solver's proof: a fork of a loaded stage (opened as the solver opens it)
// whose child presses, walks half a second, releases, settles and exits. Reports, besides the
// time of a try, what makes a fork dear: the process's mapped regions and resident anonymous
// memory, and the page faults a try's child takes.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "EngineSetup.h"
#include "HeadlessStage.h"
#include "engine/platform/Log.h"

namespace {

// Mapped regions, and resident anonymous kilobytes, of this process.
void MemoryMap(long& regions, long& anonymousKb) {
    regions = 0;
    anonymousKb = 0;
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) ++regions;
    std::ifstream rollup("/proc/self/smaps_rollup");
    for (std::string line; std::getline(rollup, line);)
        if (line.rfind("Anonymous:", 0) == 0) anonymousKb = std::strtol(line.c_str() + 10, nullptr, 10);
}

void BM_SolverTry(benchmark::State& state) {
    engine::log::SetStderr(false);
    static bool registered = false;
    if (!registered) {
        app::RegisterAllTypes();
        registered = true;
    }
    app::Options options;
    std::string error;
    auto stage = solver::OpenStage(int(state.range(0)), options, app::FindPaths(), error);
    if (!stage) {
        state.SkipWithError(error.c_str());
        return;
    }
    ::malloc_trim(0);  // as the proof does before its workers fork
    long regions = 0, anonymousKb = 0;
    MemoryMap(regions, anonymousKb);
    long faults = 0, tries = 0;
    for (auto _ : state) {
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid < 0) {
            state.SkipWithError("fork failed");
            return;
        }
        if (pid == 0) {
            const solver::Result r = solver::RunMove(*stage, solver::Move{int(tries % 16), 30});
            ::_exit(r == solver::kBroken || r == solver::kStuck ? 1 : 0);
        }
        int status = 0;
        rusage usage{};
        while (::wait4(pid, &status, 0, &usage) < 0) {}
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("a try did not settle");
            return;
        }
        faults += usage.ru_minflt + usage.ru_majflt;
        ++tries;
    }
    state.counters["regions"] = double(regions);
    state.counters["anon_kb"] = double(anonymousKb);
    state.counters["faults_per_try"] = tries ? double(faults) / double(tries) : 0.0;
}
// Stage 3 (a bridge and a switch) and stage 30 (the finale, the most pieces).
BENCHMARK(BM_SolverTry)->Arg(3)->Arg(30)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
