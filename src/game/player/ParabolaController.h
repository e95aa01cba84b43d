#pragma once
// The player's parabola follower: the cannon flight. It reports the landing to the player and
// keeps the body from gathering fall speed while the flight writes its position.
#include "engine/core/TypeRegistry.h"
#include "sdk/ParabolaFollower.h"

class ParabolaController : public sdk::ParabolaFollower {
public:
    static constexpr const char* kTypeName = "ParabolaController";
    static void Reflect(engine::TypeBuilder<ParabolaController>& t);

protected:
    void OnLanded() override;
    void OnMoved() override;
};
