/*
 * Holds the process-wide setup behind a function-local static and builds each input's world on top
 * of it. The HeadlessWorld constructor calls Setup itself, so the types are registered before the
 * platform is created.
 */
#include "FuzzWorld.h"

#include <cstdio>
#include <cstdlib>

#include "engine/platform/Log.h"

namespace fuzz {

const app::Paths& Setup() {
    static const app::Paths paths = [] {
        engine::log::SetStderr(false);
        app::RegisterAllTypes();
        return app::FindPaths();
    }();
    return paths;
}

void Explain(const std::vector<std::string>& errors) {
    static const bool on = std::getenv("FUZZ_EXPLAIN") != nullptr;
    if (!on) return;
    for (const std::string& e : errors) std::fprintf(stderr, "refused: %s\n", e.c_str());
}

HeadlessWorld::HeadlessWorld() {
    app::Options options;
    options.headless = true;
    options.frames = 2;
    std::string error;
    world.synchronousLoads = true;
    // The error text is dropped here; callers test platform for null instead.
    platform = app::CreatePlatform(world, options, Setup(), error);
}

}  // namespace fuzz
