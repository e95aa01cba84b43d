#pragma once
// Shrinks its object a little on very tall screens (narrower than 1 : 2): on creation, from the
// screen size the window reported before the scene was built, and again whenever that size
// changes (full screen, a resize), going back to the authored scale when the screen stops
// being that tall.
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

class InGameScaler : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<InGameScaler>& t);

    float iPhoneXScale = 0.9f;

    void Awake() override;
    void Update() override;
    // The test on its own, for a screen of the given size in pixels.
    void ScaleFor(int a_width, int a_height);

private:
    engine::Vec3 m_authoredScale{1.f};
    bool m_scaled = false;
    int m_seenWidth = 0, m_seenHeight = 0;
};
