// The preference store file: any bytes as the store on disk, opened (and moved aside when it is
// not a store), read whole, written and reopened.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/platform/Log.h"
#include "engine/prefs/PrefsStore.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace fs = std::filesystem;
    engine::log::SetStderr(false);
    static const fs::path dir = fs::temp_directory_path() / ("stepback-fuzz-prefs-" + std::to_string(::getpid()));
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir, ec);
    const std::string path = (dir / "prefs.db").string();
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    {
        engine::PrefsStore store;
        if (store.Open(path)) {
            for (const auto& e : store.All()) (void)store.GetString(e.key);
            (void)store.GetInt("CurStage");
            store.BeginBatch();
            store.SetInt("CurStage", 3);
            store.SetString("PREF_IDCU", "x");
            store.EndBatch();
        }
    }
    engine::PrefsStore again;
    if (again.Open(path)) (void)again.All();
    again.Close();
    fs::remove_all(dir, ec);
    return 0;
}
