#pragma once
// A stick placed in the scene as a fixed control; it behaves exactly as the steering stick.
#include "player/Joystick.h"

class FixedJoystick : public Joystick {
public:
    static void Reflect(engine::TypeBuilder<FixedJoystick>& t) { t.Base<Joystick>(); }
};
