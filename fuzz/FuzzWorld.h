#pragma once
// What every fuzz target shares: the game's types registered once, the log kept quiet, and a
// fresh headless world per input with the engine systems the runner gives it.
#include <memory>
#include <string>
#include <vector>

#include "EngineSetup.h"
#include "engine/core/World.h"

namespace fuzz {

// Registers every type and silences the log; call at the top of each input (cheap after the first).
const app::Paths& Setup();

// With FUZZ_EXPLAIN set, prints why an input was refused (to see what a corpus reaches).
void Explain(const std::vector<std::string>& errors);

struct HeadlessWorld {
    engine::World world;
    std::unique_ptr<app::Platform> platform;
    HeadlessWorld();
};

}  // namespace fuzz
