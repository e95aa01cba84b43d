#pragma once
// One game played from a fresh data directory through the real stage cycle: each stage's
// shipped solution is played when the game enters that stage, stage after stage, until the
// game moves past the last authored slot into the endless phase. Used by `stepback
// --play-through` and the play-through test.
#include <string>
#include <vector>

#include "EngineSetup.h"
#include "StageSolutions.h"

namespace app {

struct PlayThroughResult {
    int stageCount = 0;          // stage objects of the game scene
    std::vector<StageRun> runs;  // one per stage entered, in order (displayed number = index + 1)
    int finalShown = 0;          // displayed number of the stage entered after the last one
    int finalSlot = 0;           // its slot
    bool finalSlotInRange = false;  // that slot is one the endless phase draws
    std::string error;           // why the run could not start or went wrong
    bool ok() const;
};

PlayThroughResult RunPlayThrough(const Options& options, const Paths& paths);
// Prints one line per stage and a final line; 0 when every stage cleared and the endless
// phase began.
int PlayThrough(const Options& options, const Paths& paths);

}  // namespace app
