#pragma once
// Keeps its object (with its whole tree) alive when the scene switches.
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

class DonDestroyObj : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<DonDestroyObj>&) {}
    void Awake() override;
};
