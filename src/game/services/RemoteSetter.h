#pragma once
// Remote settings. Minimal for now: the variant flag read by the joystick and the goal.
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

class RemoteSetter : public engine::Component {
public:
    // Test-stage variant: the joystick is shown half transparent while touched instead of the
    // direction arrow, and the goal leaves the rewind clock alone.
    static inline bool testStage = false;
};
