// Cost of one committed preference write (one SQLite transaction) and of one read,
// on a real file in the temp folder so the journal and syncs are measured.
#include "engine/platform/Log.h"
#include "engine/prefs/PrefsStore.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

// Gives each benchmark run a fresh store in a folder named after the process id, and removes the
// folder afterwards. Leftovers under the same name are deleted before opening. Callers check ok()
// before using the store, then time single writes or reads on it.
class TempStore {
public:
    TempStore() {
        engine::log::SetStderr(false);
        dir_ = std::filesystem::temp_directory_path() / ("stepback-bench-prefs-" + std::to_string(getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        ok_ = store.Open((dir_ / "prefs.db").string());
    }
    ~TempStore() {
        // The store is closed before its folder is deleted; the error_code overload keeps a failed
        // removal from throwing out of the destructor.
        store.Close();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    bool ok() const { return ok_; }
    engine::PrefsStore store;

private:
    std::filesystem::path dir_;
    bool ok_ = false;
};

void BM_PrefsSetInt(benchmark::State& state) {
    TempStore temp;
    if (!temp.ok()) {
        state.SkipWithError("cannot open a store in the temp folder");
        return;
    }
    int value = 0;
    // The value grows each time, so no write repeats the one already stored.
    for (auto _ : state) temp.store.SetInt("CurStage", ++value);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PrefsSetInt);

void BM_PrefsGetInt(benchmark::State& state) {
    TempStore temp;
    if (!temp.ok()) {
        state.SkipWithError("cannot open a store in the temp folder");
        return;
    }
    // Fifty other keys make the read look up its key among several.
    for (int i = 0; i < 50; ++i) temp.store.SetInt("key/" + std::to_string(i), i);
    temp.store.SetInt("CurStage", 7);
    for (auto _ : state) benchmark::DoNotOptimize(temp.store.GetInt("CurStage"));
}
BENCHMARK(BM_PrefsGetInt);

}  // namespace
