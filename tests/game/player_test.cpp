#include <gtest/gtest.h>

#include "GameTestWorld.h"
#include "camera/CameraManager.h"
#include "engine/core/GameObject.h"
#include "engine/scene/StateDump.h"
#include "flow/InGameManager.h"
#include "player/PlayerManager.h"

TEST(Smoke, Loads) {
    GameTestWorld w;
    std::vector<std::string> errors;
    ASSERT_TRUE(w.LoadStage(&errors)) << (errors.empty() ? "" : errors[0]);
    ASSERT_TRUE(w.RunToStart());
    w.BeginWalk();
    w.TickSeconds(1.3f);
    auto dump = engine::StateDump::Dump(w.world);
    std::printf("%s\n", engine::StateDump::ToText(*engine::StateDump::FindObject(dump, "/Player")).c_str());
}
