/*
 * Tests the screen's width to height ratio once in Awake and, when it is below 0.5, sets the
 * object's local scale from a reflected field.
 */
#include "flow/InGameScaler.h"

#include "engine/core/Transform.h"
#include "engine/core/World.h"

void InGameScaler::Reflect(engine::TypeBuilder<InGameScaler>& t) {
    t.Field("iPhoneXScale", &InGameScaler::iPhoneXScale);
}

void InGameScaler::Awake() {
    const engine::Input& in = gameObject().scene().world().input;
    ScaleFor(in.screenWidth, in.screenHeight);
}

void InGameScaler::ScaleFor(int a_width, int a_height) {
    if (a_height <= 0) return;
    // A 1125 x 2436 screen gives 0.46 and shrinks; 1080 x 1920 gives 0.56 and keeps its scale.
    if (float(a_width) / float(a_height) < 0.5f)
        transform().SetLocalScale(engine::Vec3(iPhoneXScale, iPhoneXScale, 1.f));
}
