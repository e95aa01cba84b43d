#pragma once
// The shipped stages as the stage tests see them: a slot's solution file, and the slots whose
// stage has some piece, found in the loaded game scene rather than listed by hand.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "GameRun.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/scene/PointerScript.h"
#include "flow/InGameManager.h"

inline std::string SolutionFile(int slot) {
    char name[48];
    std::snprintf(name, sizeof name, "/stages/solutions/stage%02d.json", slot);
    return std::string(STAGE_ASSET_DIR) + name;
}

// The slot's solution as parsed; a discarded value (not an object) when it cannot be read.
inline engine::Json ReadSolution(int slot) {
    std::ifstream file(SolutionFile(slot));
    return engine::Json::parse(file, nullptr, false, /*ignore_comments=*/true);
}

// The slots, in order, whose stage object `has` (called with the stage's root object).
template <class Has> std::vector<int> SlotsWhere(Has has) {
    GameRun run;
    std::string error;
    EXPECT_TRUE(run.Start(1, error)) << error;
    std::vector<int> slots;
    auto* game = run.world->scene().FindObjectOfType<InGameManager>(true);
    if (!game) return slots;
    for (std::size_t i = 0; i < game->m_stageObj.size(); ++i)
        if (game->m_stageObj[i] && has(*game->m_stageObj[i])) slots.push_back(int(i) + 1);
    return slots;
}
