#pragma once
// Shrinks its object a little on very tall screens (narrower than 1 : 2), once, on creation.
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

class InGameScaler : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<InGameScaler>& t);

    float iPhoneXScale = 0.9f;

    void Awake() override;
    // The test on its own, for a screen of the given size in pixels.
    void ScaleFor(int a_width, int a_height);
};
